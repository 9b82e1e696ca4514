#pragma once
// Arithmetic on stored counts (coins, level numbers) that stops at the ends of int instead of
// overflowing: a value near the limit read from a store must not wrap round.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Saturating {

constexpr std::int32_t Clamp(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

/// a + b, held within the range of a 32-bit int.
constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
    return Clamp(std::int64_t{a} + b);
}

/// a - b, held within the range of a 32-bit int.
constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return Clamp(std::int64_t{a} - b);
}

}  // namespace Saturating
