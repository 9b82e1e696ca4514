#pragma once
// The one shared random source. Seedable so a run (and a test) can be replayed.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    /// Reseeds the shared source.
    static void InitState(std::uint64_t seed);
    /// Integer in [a, b): the upper bound is excluded; returns a when b <= a.
    static int Range(int a, int b);
    /// Float in [a, b]: both bounds included.
    static float Range(float a, float b);
    /// Float in [0, 1].
    static float Value();
    /// The generator itself, for services that need their own draws from the shared seed.
    static std::mt19937_64& Generator();
};

}  // namespace engine
