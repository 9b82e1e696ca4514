/*
 * Draws every number from one generator, seeded from the system's random device until InitState
 * replaces that seed.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

void Random::InitState(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // The distribution includes both its ends, hence b - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(Generator());
}

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    // Draw on a closed interval: 2^24 evenly spaced steps including both ends.
    constexpr std::uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint32_t> d(0, kSteps);
    // A float holds integers up to 2^24 exactly, so t reaches exactly 0 and 1.
    float t = float(d(Generator())) / float(kSteps);
    return a + (b - a) * t;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
