#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/UniformDraws.h"

using namespace engine;

namespace {

std::vector<int> Draws(std::uint64_t seed, int a, int b, int count) {
    Random::InitState(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::Range(a, b));
    return out;
}

}  // namespace

// The numbers a seeded run draws are the same on every platform; these were drawn on the desktop
// before the draws stopped going through <random>'s distributions, so a change here changes every
// seeded layout.
TEST(Random, SeededDrawsArePinned) {
    EXPECT_EQ(Draws(1, 0, 100, 6), (std::vector<int>{13, 13, 45, 2, 35, 91}));
    EXPECT_EQ(Draws(20240611, -5, 7, 6), (std::vector<int>{5, 5, 5, -5, 2, 4}));
    Random::InitState(3);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 0.558766007f);
}

#if defined(__GLIBCXX__)
// On libstdc++ the draws are exactly its distributions' (what seeded runs drew before).
TEST(Random, MatchesTheDesktopStandardLibrary) {
    struct IntCase {
        int a, b;
    };
    for (IntCase c : {IntCase{0, 1}, IntCase{0, 2}, IntCase{0, 3}, IntCase{-5, 7}, IntCase{0, 1000000},
                      IntCase{INT_MIN, INT_MAX}, IntCase{INT_MIN, 0}, IntCase{7, 8}}) {
        Random::InitState(99);
        std::mt19937_64 reference(99);
        for (int i = 0; i < 2000; ++i) {
            const int expected = std::uniform_int_distribution<int>(c.a, c.b - 1)(reference);
            ASSERT_EQ(Random::Range(c.a, c.b), expected) << c.a << ".." << c.b << " draw " << i;
        }
    }
    Random::InitState(5);
    std::mt19937_64 reference(5);
    for (int i = 0; i < 2000; ++i) {
        const float t =
            float(std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(reference)) / float(1u << 24);
        ASSERT_EQ(Random::Range(-2.0f, 3.0f), -2.0f + 5.0f * t) << "draw " << i;
    }
    for (double p : {0.0, 1e-9, 0.25, 0.5, 0.999, 1.0}) {
        Random::InitState(11);
        std::mt19937_64 chances(11);
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(Random::Chance(p), std::bernoulli_distribution(p)(chances)) << p;
    }
    // Ranges whose rejection threshold is large, beyond what an int can ask for.
    for (std::uint64_t range :
         {std::uint64_t(3), (std::uint64_t(1) << 63) + 1, UINT64_MAX / 3 * 2, UINT64_MAX}) {
        std::mt19937_64 ours(17), theirs(17);
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(DrawBelow(ours, range),
                      std::uniform_int_distribution<std::uint64_t>(0, range - 1)(theirs));
    }
    std::mt19937 ours(23), theirs(23);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(DrawUnitFloat(ours) * (4.5f - 0.5f) + 0.5f,
                  std::uniform_real_distribution<float>(0.5f, 4.5f)(theirs));
}
#endif

TEST(Random, OriginNamesTheStateInAFewBytes) {
    Random::InitState(42);
    for (int i = 0; i < 37; ++i) Random::Range(0, 10);
    Random::Chance(0.5);
    const auto origin = Random::Origin();
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->seed, 42u);
    EXPECT_GE(origin->draws, 38u);

    Random::InitState(1);
    Random::Restore(*origin);
    EXPECT_EQ(Random::Origin(), origin);
    std::vector<int> fromOrigin;
    for (int i = 0; i < 20; ++i) fromOrigin.push_back(Random::Range(0, 1 << 30));

    Random::InitState(42);
    for (int i = 0; i < 37; ++i) Random::Range(0, 10);
    Random::Chance(0.5);
    std::vector<int> played;
    for (int i = 0; i < 20; ++i) played.push_back(Random::Range(0, 1 << 30));
    EXPECT_EQ(fromOrigin, played);

    // A state read from the engine's text form has no origin; reseeding gives it one again.
    std::stringstream text;
    text << Random::Generator();
    RandomEngine copy;
    text >> copy;
    ASSERT_FALSE(text.fail());
    EXPECT_TRUE(copy == Random::Generator());
    EXPECT_FALSE(copy.Origin().has_value());
    copy.seed(8);
    EXPECT_EQ(copy.Origin(), (RandomOrigin{8, 0}));
}
