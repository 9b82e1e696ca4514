/*
 * Serves random draws from one process-wide generator, seeded from the system's random device on
 * first use. Draws share one sequence, so a replay needs the same seed and the same order of
 * calls.
 */
#include "engine/core/Random.h"

#include <istream>
#include <ostream>
#include <random>
#include <utility>

#include "engine/core/UniformDraws.h"

namespace engine {

std::ostream& operator<<(std::ostream& out, const RandomEngine& e) {
    return out << e.m_engine;
}

std::istream& operator>>(std::istream& in, RandomEngine& e) {
    // Parsed into a temporary so that malformed text leaves both the engine and its origin
    // untouched.
    std::mt19937_64 read;
    if (in >> read) {
        e.m_engine = read;
        e.m_origin.reset();
    }
    return in;
}

RandomEngine& Random::Generator() {
    static RandomEngine generator{std::random_device{}()};
    return generator;
}

void Random::InitState(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Computed in 64 bits: b - a can exceed an int's range.
    const std::uint64_t width = std::uint64_t(std::int64_t(b) - std::int64_t(a));
    // With a = -2 and b = 3 the width is 5, so draws 0 to 4 give -2 to 2.
    return int(std::int64_t(a) + std::int64_t(DrawBelow(Generator(), width)));
}

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    // Draw on a closed interval: 2^24 evenly spaced steps including both ends.
    constexpr std::uint64_t kSteps = 1u << 24;
    // The + 1 lets the draw equal kSteps, where t is exactly 1.
    const float t = float(DrawBelow(Generator(), kSteps + 1)) / float(kSteps);
    return a + (b - a) * t;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

bool Random::Chance(double p) {
    // Written as a negation so that NaN also returns false.
    if (!(p > 0.0)) return false;
    if (p >= 1.0) return true;
    return DrawUnitDouble(Generator()) < p;
}

std::optional<RandomOrigin> Random::Origin() {
    return Generator().Origin();
}

void Random::Restore(const RandomOrigin& origin) {
    Generator().Restore(origin);
}

}  // namespace engine
