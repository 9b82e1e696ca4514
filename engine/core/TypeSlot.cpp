/*
 * Hands out 0, 1, 2 and so on; the atomic increment keeps them unique across threads.
 */
#include "engine/core/TypeSlot.h"

#include <atomic>

namespace engine::type_slot_internal {

std::size_t Next() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::type_slot_internal
