#pragma once
// The one shared random source. Seedable so a run (and a test) can be replayed; its draws map the
// generator's numbers the same way on every platform (UniformDraws.h).

#include <cstdint>
#include <optional>

#include "engine/core/RandomEngine.h"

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
    /// True with probability p (one draw when 0 < p < 1, none otherwise).
    static bool Chance(double p);
    /// The seed and draw count the source stands at; empty when its state was set from text.
    static std::optional<RandomOrigin> Origin();
    /// Puts the source where `origin` names.
    static void Restore(const RandomOrigin& origin);
    /// The generator itself, for services that need their own draws from the shared seed.
    static RandomEngine& Generator();
};

}  // namespace engine
