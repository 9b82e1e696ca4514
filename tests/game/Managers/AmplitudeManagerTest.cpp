// The analytics manager: session events, its life across reloads, and the two logging calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "game/Managers/AmplitudeManager.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using Managers::AmplitudeManager;
using ::testing::ElementsAre;

namespace {

class AmplitudeManagerTest : public ::testing::Test {
protected:
    // Called by each test instead of from SetUp, so the launch with its session events is an
    // explicit step in the test.
    void Load() {
        world.LoadLevel([] { GameTest::AddAmplitudeManager(); });
    }
    GameTest::GameWorld world;
};

TEST_F(AmplitudeManagerTest, AFreshInstallationSendsTheFirstSessionOnce) {
    Load();
    EXPECT_THAT(world.Events(), ElementsAre("session_first", "session_start"));
    // The stored number is 0, so it is the presence of the key that marks the first session as
    // sent.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("FirstSession"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstSession"), 0);

    world.Relaunch();
    // Clearing the trace leaves only the second launch's events to compare. The saved key outlasts
    // the relaunch, so session_first is not sent again.
    world.ClearTrace();
    world.Load();
    EXPECT_THAT(world.Events(), ElementsAre("session_start"));
}

TEST_F(AmplitudeManagerTest, SurvivesReloadsAndItsCopiesDestroyThemselves) {
    Load();
    AmplitudeManager* first = AmplitudeManager::Inctance.Get();
    ASSERT_NE(first, nullptr);
    // The reloaded scene brings a manager of its own. Two frames give the load and the removal of
    // that copy time to happen; the first manager must remain the only one.
    world.Engine().LoadScene(GameTest::GameWorld::kSceneName);
    world.Step(2);
    EXPECT_EQ(AmplitudeManager::Inctance.Get(), first);
    EXPECT_EQ(world.Engine().FindObjectsOfType<AmplitudeManager>().size(), 1u);
    EXPECT_THAT(world.Events(), ElementsAre("session_first", "session_start"))
        << "a reload is no new session";
}

TEST_F(AmplitudeManagerTest, LogsEventsWithNoOrOneProperty) {
    Load();
    world.ClearTrace();
    AmplitudeManager& a = *AmplitudeManager::Inctance;
    // These three events and the two session events from Load make up the five expected in the
    // queue below; clearing the trace does not empty that queue.
    a.LogEvent(Constants::Amplitude::EVENT_INTERSTITIAL_STARTED);
    // A property may be a number, as here, or a string, as in the next call; both are traced as
    // name{key=value}.
    a.LogEvent(Constants::Amplitude::EVENT_LEVEL_FAILED, Constants::Amplitude::PARAMETER_LEVEL_ID, 3);
    a.LogEvent(Constants::Amplitude::EVENT_REWARDED_STARTED, Constants::Amplitude::PARAMETER_PLACEMENT,
               Constants::Amplitude::PARAMETER_RESURRECTION);
    EXPECT_THAT(world.Events(), ElementsAre("interstitial_started", "level_failed{level_id=3}",
                                            "rewarded_started{placement=resurrection}"));
    // Offline: everything stays in the local queue for a later upload.
    EXPECT_GE(world.Analytics()->PendingCount(), 5);
    EXPECT_FALSE(world.Analytics()->UploadEnabled());
    EXPECT_TRUE(world.Log().Contains("analytics is offline"));
}

TEST_F(AmplitudeManagerTest, TheRunsManagerEndsTheSessionWhenItGoes) {
    Load();
    // The relaunch takes the running manager down, and the session end must be in the trace by the
    // time it returns. Trace lines without an event field fall back to an empty string in the
    // search.
    world.Relaunch();
    bool ended = false;
    for (const auto& line : world.Trace("analytics"))
        if (line.value("event", std::string()) == services::analytics::AnalyticsClient::kSessionEnd)
            ended = true;
    EXPECT_TRUE(ended);
}

}  // namespace
