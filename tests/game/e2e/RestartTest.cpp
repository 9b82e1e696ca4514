// A returning player loses level 7 and restarts it from the lose screen ("no thanks" under the
// continue offer) through an interstitial: the run's first, and then, with the pacing minute
// passed, a second one. The game is closed just after the second restart has reloaded the level
// and before that scene's first frame; the next launch goes straight into play on the same
// layout. A restart from the settings panel reloads to the start screen instead.

#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/Constants.h"
#include "game/Managers/ApplovinManager.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/game/e2e/Session.h"

namespace {

using E2e::GameStatusType;
using E2e::Keys;
using E2e::Session;
using Clock = Managers::ApplovinManager::Clock;

// Loses the stop with a straight shot and taps "no thanks" once the lose screen offers it.
void LoseAndRestart(Session& s) {
    s.ShootStraight();
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 15.0)) << s.Story();
    ASSERT_TRUE(
        s.Until([&] { return s.level.screens.restartTwoBtn->gameObject().ActiveInHierarchy(); }, 2.0));
    s.Seconds(1.0);
    s.Tap(*s.level.screens.restartTwoBtn);
}

TEST(EndToEndRestart, ALostLevelRestartsThroughInterstitialsAndARelaunchBeforeTheReloadedFrameStillPlays) {
    // The pacing clock is the test's: one minute between interstitials.
    Clock::time_point now = Clock::now();
    E2e::SessionOptions options;
    options.minutesToInterstitial = 1.0f;
    Session s(options);
    s.ReturningPlayer(7, 25);
    s.Launch();
    Managers::ApplovinManager::Instance->SetNowSource([&now] { return now; });
    const std::string layout = s.Layouts().back()["json"];
    s.Tap(*s.level.screens.startBtn);
    ASSERT_EQ(s.Status(), GameStatusType::Play);

    LoseAndRestart(s);
    ASSERT_TRUE(s.Network().ShowingAd().has_value()) << "the run's first interstitial is always due";
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    EXPECT_EQ(s.loads, 1);
    s.CloseTheAdWhenItLets();
    ASSERT_EQ(s.loads, 2);
    // The restart skips the start screen and replays the stored layout.
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(Session::Shown(s.level.screens.startUI));
    EXPECT_EQ(s.Layouts().back()["source"], "loaded");
    EXPECT_EQ(s.Layouts().back()["json"], layout);
    const Keys playing{{"Level", "7"},  {"LevelEnd", "0"},     {"Ids", layout},        {"IsContinue", "0"},
                       {"Coins", "25"}, {"FirstSession", "0"}, {"AudioVolume", "1.0"}, {"VibrationIs", "1"}};
    EXPECT_EQ(s.StoredKeys(), playing);

    // A minute and a bit later the next interstitial is due again.
    now += std::chrono::seconds(61);
    LoseAndRestart(s);
    ASSERT_TRUE(s.Network().ShowingAd().has_value()) << "the pacing minute has passed";
    ASSERT_TRUE(s.Until([&] { return s.Network().ShowingAd()->closeButton.has_value(); }, 5.0));
    s.TapAt(GameTest::FromWindow(s.Network().ShowingAd()->closeButton->Center()));
    // The close reloads the level with the continue flag set; the game dies before the new
    // scene's first frame.
    ASSERT_TRUE(s.Until([&] { return s.loads == 3; }, 1.0));
    EXPECT_EQ(s.StoredKeys().at("IsContinue"), "1");
    s.Relaunch();
    EXPECT_EQ(s.loads, 4);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(Session::Shown(s.level.screens.startUI));
    EXPECT_EQ(s.Layouts().back()["source"], "loaded");
    EXPECT_EQ(s.Layouts().back()["json"], layout);
    EXPECT_EQ(s.StoredKeys(), playing);

    const std::vector<std::string> expected = {
        // first run
        "session_start", "level_started{level_id=7}", "level_failed{level_id=7}", "interstitial_started",
        "interstitial_complete", "level_started{level_id=7}", "level_failed{level_id=7}",
        "interstitial_started", "interstitial_complete",
        // the relaunch
        "session_start", "level_started{level_id=7}"};
    EXPECT_EQ(s.GameEvents(), expected);
}

TEST(EndToEndRestart, TheSettingsRestartIsReportedAndWaitsOnTheStartScreenAtNormalTime) {
    Session s;
    s.ReturningPlayer(7, 25);
    s.Launch();
    const std::string layout = s.Layouts().back()["json"];
    s.Tap(*s.level.screens.startBtn);
    s.WaitForTheHint();

    s.Tap(*s.level.settings.settingsBtn);  // time stops while the panel is open
    s.Tap(*s.level.settings.restartBtn);
    s.Frame();
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(s.Status(), GameStatusType::Start);
    EXPECT_TRUE(Session::Shown(s.level.screens.startUI));
    EXPECT_FALSE(Session::Shown(s.level.settings.panel));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(s.Network().ShowingAd().has_value());  // no interstitial on this restart
    EXPECT_EQ(s.Layouts().back()["source"], "loaded");
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "7"},
                                    {"LevelEnd", "0"},
                                    {"Ids", layout},
                                    {"IsContinue", "0"},
                                    {"Coins", "25"},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "1.0"},
                                    {"VibrationIs", "1"}}));

    s.Tap(*s.level.screens.startBtn);
    const std::vector<std::string> expected = {"session_start", "level_started{level_id=7}",
                                               "level_restart{level_id=7}", "level_started{level_id=7}"};
    EXPECT_EQ(s.GameEvents(), expected);
}

}  // namespace
