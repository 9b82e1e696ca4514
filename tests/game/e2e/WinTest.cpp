// A fresh installation plays its first level: one bullet, steered by a drag, passes through both
// enemies of the only obstacle and the level is won; the next-level button goes through the
// run's first interstitial into level 2, generated anew, straight into play.

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/Levels/LevelGenerator.h"
#include "game/SliderController.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/game/e2e/Session.h"

namespace {

using E2e::GameStatusType;
using E2e::Keys;
using E2e::Layout;
using E2e::Session;

TEST(EndToEndWin, AFreshInstallWinsLevelOneWithOneSteeredBulletThroughBothEnemiesThenGoesOnToLevelTwo) {
    Session s;
    s.Launch();
    ASSERT_EQ(s.Layouts().size(), 1u);
    const std::string layout1 = s.Layouts().back()["json"];
    EXPECT_EQ(s.Layouts().back()["source"], "generated");
    EXPECT_EQ(s.level.flow.generator->Ids().WayId, 0);  // level 1 plays the first route
    // A first run creates every key but the coins, and saves the generated layout at once.
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "1"},
                                    {"LevelEnd", "0"},
                                    {"Ids", layout1},
                                    {"IsContinue", "0"},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "1.0"},
                                    {"VibrationIs", "1"}}));
    EXPECT_EQ(s.Status(), GameStatusType::Start);
    EXPECT_EQ(s.level.screens.levelText->GetText(), "Level 1");

    s.Tap(*s.level.screens.startBtn);
    ASSERT_EQ(s.Status(), GameStatusType::Play);
    s.ShootSteered(Layout::FarChest());
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Win; }, 10.0));

    // One bullet, two chest hits, the body bonus of both counted on screen and stored.
    const auto kills = s.world.Trace("kill");
    ASSERT_EQ(kills.size(), 2u) << s.Story();
    for (const auto& kill : kills) EXPECT_EQ(kill["by"], "body");
    EXPECT_EQ(s.PlayerShots("fired"), 1);
    const int coins = s.KilledCoins();
    EXPECT_EQ(coins, 4);
    // The progress bar of a route with one stop with enemies: levels 1 and 2, its marker done.
    SliderController& bar = *s.level.player.bars[0];
    EXPECT_TRUE(bar.gameObject().ActiveSelf());
    EXPECT_EQ(bar._firstText->GetText(), "1");
    EXPECT_EQ(bar._lastText->GetText(), "2");
    EXPECT_EQ(bar._image[0]->GetSprite(), engine::Sprite::Named("progress-done"));
    EXPECT_TRUE(E2e::Session::Shown(s.level.screens.winUI));
    EXPECT_EQ(s.level.screens.winCoins->GetText(), "+" + std::to_string(coins));
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "2"},
                                    {"LevelEnd", "1"},
                                    {"Ids", layout1},
                                    {"IsContinue", "0"},
                                    {"Coins", std::to_string(coins)},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "1.0"},
                                    {"VibrationIs", "1"}}));

    // Next level: the run's first interstitial, then level 2 generated anew and straight into play.
    s.Tap(*s.level.screens.nextBtn);
    ASSERT_TRUE(s.Network().ShowingAd().has_value());
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    s.CloseTheAdWhenItLets();
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    ASSERT_EQ(s.Layouts().size(), 2u);
    EXPECT_EQ(s.Layouts().back()["source"], "generated");
    const std::string layout2 = s.Layouts().back()["json"];
    EXPECT_EQ(s.level.flow.generator->Ids().WayId, 1);
    EXPECT_EQ(s.level.screens.levelText->GetText(), "Level 2");
    EXPECT_EQ(s.level.screens.coins->GetText(), std::to_string(coins));
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "2"},
                                    {"LevelEnd", "0"},
                                    {"Ids", layout2},
                                    {"IsContinue", "0"},
                                    {"Coins", std::to_string(coins)},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "1.0"},
                                    {"VibrationIs", "1"}}));

    // Tutorial levels send their step events and no level events; a win of level 1 sends none.
    const std::vector<std::string> expected = {
        "session_first",        "session_start",         "tutorial_1_started",
        "interstitial_started", "interstitial_complete", "tutorial_2_started",
    };
    EXPECT_EQ(s.GameEvents(), expected);
    EXPECT_EQ(s.CountEvents("banner_started"), 1);  // once a run, not once a scene
    EXPECT_GE(s.CountEvents("banner_completed"), 1);
}

}  // namespace
