// A returning player on level 3: the first shot, not steered, misses; the enemies shoot back and
// the level is lost. The continue button shows a rewarded ad; its countdown runs out, the reward
// stands the character up at the same stop, the ad is closed, and a bullet steered into the
// explosive prop kills both enemies with its blast: the level is won. Missed again instead, the
// level is lost for good in this scene.

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/Players/Player.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/game/e2e/Session.h"

namespace {

using E2e::GameStatusType;
using E2e::Keys;
using E2e::Layout;
using E2e::Session;

TEST(EndToEndContinue, AMissedShotLosesARewardedAdContinuesAtTheSameStopAndTheBlastOfAPropWins) {
    Session s;
    s.ReturningPlayer(3, 10);
    s.Launch();
    const std::string layout = s.Layouts().back()["json"];
    EXPECT_EQ(s.Layouts().back()["source"], "generated");
    s.Tap(*s.level.screens.startBtn);
    ASSERT_EQ(s.Status(), GameStatusType::Play);

    s.ShootStraight();
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 15.0));
    EXPECT_TRUE(s.world.Trace("kill").empty());
    EXPECT_FALSE(s.level.player.player->Alive());
    // A loss changes nothing stored: the same level and layout wait for the next attempt.
    const Keys lost{{"Level", "3"},  {"LevelEnd", "0"},     {"Ids", layout},        {"IsContinue", "0"},
                    {"Coins", "10"}, {"FirstSession", "0"}, {"AudioVolume", "1.0"}, {"VibrationIs", "1"}};
    EXPECT_EQ(s.StoredKeys(), lost);

    // The first loss of the scene offers the continue; a person reads the screen, then taps it.
    ASSERT_TRUE(s.Until([&] { return Session::Shown(s.level.screens.loseContinue); }, 2.0));
    s.Seconds(1.0);
    s.Tap(*s.level.screens.continueBtn);
    ASSERT_TRUE(s.Network().ShowingAd().has_value());
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Rewarded);
    // The reward comes when the countdown has run: the character stands up into play.
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Play; }, 5.0));
    EXPECT_TRUE(s.level.player.player->Alive());
    EXPECT_FALSE(Session::Shown(s.level.screens.loseUI));
    s.CloseTheAdWhenItLets();

    // The same stop again, this time with the prop.
    EXPECT_EQ(s.level.player.player->_pointId, 1);
    s.ShootSteered(Layout::Prop());
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Win; }, 25.0)) << s.Story();
    const auto kills = s.world.Trace("kill");
    ASSERT_EQ(kills.size(), 2u);
    for (const auto& kill : kills) EXPECT_EQ(kill["by"], "explosion");
    EXPECT_EQ(s.PlayerShots("fired"), 2);
    const int coins = s.KilledCoins();
    EXPECT_EQ(coins, 4);  // the body bonus of each
    EXPECT_EQ(s.level.screens.winCoins->GetText(), "+4");
    EXPECT_EQ(s.level.screens.coins->GetText(), "14");
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "4"},
                                    {"LevelEnd", "1"},
                                    {"Ids", layout},
                                    {"IsContinue", "0"},
                                    {"Coins", "14"},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "1.0"},
                                    {"VibrationIs", "1"}}));

    const std::vector<std::string> sounds = {"shot 1.0", "lose 1.0", "shot 1.0", "win 1.0"};
    EXPECT_EQ(s.Sounds(), sounds);

    // A resurrection is no new start: one "level_started", and the win reports the level played.
    const std::vector<std::string> expected = {
        "session_start",
        "level_started{level_id=3}",
        "level_failed{level_id=3}",
        "rewarded_started{placement=resurrection}",
        "rewarded_complete{placement=resurrection}",
        "level_completed{level_id=3}",
    };
    EXPECT_EQ(s.GameEvents(), expected);
}

// After a continue the enemies that survived shoot again at a second miss; the scene offers no
// second continue, only the restart.
TEST(EndToEndContinue, ASecondMissAfterTheContinueLosesAgainAndOffersOnlyTheRestart) {
    Session s;
    s.ReturningPlayer(3, 10);
    s.Launch();
    s.Tap(*s.level.screens.startBtn);
    s.ShootStraight();
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 15.0));
    s.Seconds(1.0);
    s.Tap(*s.level.screens.continueBtn);
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Play; }, 5.0));
    s.CloseTheAdWhenItLets();

    s.ShootStraight();
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 15.0)) << s.Story();
    EXPECT_FALSE(s.level.player.player->Alive());
    EXPECT_FALSE(Session::Shown(s.level.screens.loseContinue));
    EXPECT_TRUE(Session::Shown(s.level.screens.loseRestart));
    const std::vector<std::string> expected = {
        "session_start",
        "level_started{level_id=3}",
        "level_failed{level_id=3}",
        "rewarded_started{placement=resurrection}",
        "rewarded_complete{placement=resurrection}",
        "level_failed{level_id=3}",
    };
    EXPECT_EQ(s.GameEvents(), expected);
    EXPECT_EQ(s.StoredKeys().at("Level"), "3");
    EXPECT_EQ(s.StoredKeys().at("Coins"), "10");
}

}  // namespace
