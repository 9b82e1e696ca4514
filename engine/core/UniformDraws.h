#pragma once
// Uniform draws from raw generator output, written out here rather than taken from <random>: the
// standard's distributions leave the mapping to each library, and libstdc++ (the desktop) and
// libc++ (the page) map the same numbers to different results, so a seeded layout or a recorded
// level would play differently in the browser. These are the mappings libstdc++ uses, so every
// sequence the desktop has drawn stays what it was.

#include <cstdint>
#include <limits>

namespace engine {

namespace detail {
/// The high and low 64 bits of a * b.
struct Product128 {
    std::uint64_t high;
    std::uint64_t low;
};
constexpr Product128 Multiply64(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xffffffffu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xffffffffu) + lowHigh;
    return {aHigh * bHigh + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xffffffffu)};
}
}  // namespace detail

/// A number in [0, range) from a generator of full 64-bit output, without bias: Lemire's
/// multiply-and-reject. `range` must be at least 1.
template <class Generator>
std::uint64_t DrawBelow(Generator& g, std::uint64_t range) {
    static_assert(Generator::min() == 0 && Generator::max() == std::numeric_limits<std::uint64_t>::max(),
                  "needs a generator of full 64-bit output");
    detail::Product128 product = detail::Multiply64(std::uint64_t(g()), range);
    if (product.low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (product.low < threshold) product = detail::Multiply64(std::uint64_t(g()), range);
    }
    return product.high;
}

/// A float in [0, 1) from one number of a 32-bit generator.
template <class Generator>
float DrawUnitFloat(Generator& g) {
    static_assert(Generator::min() == 0 && Generator::max() == 0xffffffffu, "needs a 32-bit generator");
    const float unit = float(std::uint32_t(g())) / 4294967296.0f;
    return unit < 1.0f ? unit : 0x1.fffffep-1f;  // the rounding can reach 1
}

/// A double in [0, 1) from one number of a 64-bit generator.
template <class Generator>
double DrawUnitDouble(Generator& g) {
    static_assert(Generator::min() == 0 && Generator::max() == std::numeric_limits<std::uint64_t>::max(),
                  "needs a generator of full 64-bit output");
    const double unit = double(std::uint64_t(g())) / 18446744073709551616.0;
    return unit < 1.0 ? unit : 0x1.fffffffffffffp-1;
}

}  // namespace engine
