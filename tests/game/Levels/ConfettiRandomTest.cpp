// The win screen's confetti: a burst at the win, then one every so often.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/Levels/ConfettiRandom.h"
#include "game/Levels/LevelManager.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"

namespace {

using engine::Ref;

// Drives the confetti through the level manager's status changes and counts the bursts it causes.
// Build loads a scene with a manager, a ConfettiRandom and a chosen number of burst effects, then
// runs one frame; the tests change the status and let BurstsOver step the frames while it watches
// the effects. The Refs filled by Build are read by the tests and by BurstsOver, so Build has to
// come first.
class Confetti : public ::testing::Test {
protected:
    void Build(int effects, float timeToNext) {
        ASSERT_TRUE(world.LoadLevel([this, effects, timeToNext] {
            manager = &GameTest::AddLevelManager();
            engine::BuildScope scope;
            auto& c = engine::GameObject::Create("Confetti").AddComponent<Levels::ConfettiRandom>();
            c._timeToNext = timeToNext;
            for (int i = 0; i < effects; ++i) {
                engine::ParticleSystem& effect = GameTest::AddBurstEffect("Confetti " + std::to_string(i));
                c._particles.emplace_back(&effect);
                particles.emplace_back(&effect);
            }
            confetti = &c;
        }));
        world.Step(1);
    }

    /// Counts the bursts (an effect going from idle to playing) over `seconds` of frames.
    int BurstsOver(double seconds) {
        int bursts = 0;
        std::vector<bool> was(particles.size(), false);
        // Effects already playing at the call are taken as the baseline and add no burst.
        for (std::size_t i = 0; i < particles.size(); ++i) was[i] = particles[i]->IsPlaying();
        // The small tolerance absorbs rounding in the summed frame times: 2.0 s should give 120
        // frames, not a 121st because the sum ended just short.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) {
            world.Step(1);
            for (std::size_t i = 0; i < particles.size(); ++i) {
                const bool now = particles[i]->IsPlaying();
                // A restart while the effect is still playing shows no idle frame and would be
                // missed, so effects must end before they are reused.
                if (now && !was[i]) ++bursts;
                was[i] = now;
            }
        }
        return bursts;
    }

    GameTest::GameWorld world;
    Ref<Levels::LevelManager> manager;
    Ref<Levels::ConfettiRandom> confetti;
    std::vector<Ref<engine::ParticleSystem>> particles;
};

TEST_F(Confetti, AWinBurstsAtOnceAndThenEveryTimeToNext) {
    Build(2, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Play);
    EXPECT_EQ(BurstsOver(1.0), 0) << "idle until the win";

    manager->SetGameStatus(Levels::GameStatusType::Win);
    int playing = 0;
    // No frame has run since the status change, so the burst must have started inside
    // SetGameStatus itself.
    for (const auto& p : particles) playing += p->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 1) << "one burst in the win itself";
    // Bursts at 0.6, 1.2 and 1.8 s after the win.
    EXPECT_EQ(BurstsOver(2.0), 3);
}

TEST_F(Confetti, ALossStartsNothing) {
    Build(2, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Play);
    manager->SetGameStatus(Levels::GameStatusType::Lose);
    EXPECT_EQ(BurstsOver(2.0), 0);
}

TEST_F(Confetti, DisablingStopsThePendingBurstForGood) {
    Build(1, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Win);
    world.Step(1);
    confetti->SetEnabled(false);
    // Two seconds would have held three bursts at 0.6 s intervals.
    EXPECT_EQ(BurstsOver(2.0), 0);
    confetti->SetEnabled(true);
    EXPECT_EQ(BurstsOver(2.0), 0) << "enabling again does not resume the confetti";
}

TEST_F(Confetti, WithNoEffectsAWinDoesNothing) {
    Build(0, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Win);
    // Long enough for several 0.6 s intervals to pass, so a delayed pick from the empty list would
    // show up too.
    world.StepSeconds(2.0);
    EXPECT_FALSE(world.Log().Contains("exception")) << world.Log().Text();
    EXPECT_FALSE(world.Log().Contains("ConfettiRandom")) << world.Log().Text();
}

}  // namespace
