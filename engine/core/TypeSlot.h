#pragma once
// A small dense number for each C++ type that asks for one, so tables kept by type (the engine's
// modules, its lists of components of a type) are indexed instead of searched by type name.
// Numbers are handed out process-wide on first use, safely across threads.

#include <cstddef>

namespace engine {

namespace type_slot_internal {
std::size_t Next();
}  // namespace type_slot_internal

template <typename T>
std::size_t TypeSlot() {
    static const std::size_t slot = type_slot_internal::Next();
    return slot;
}

}  // namespace engine
