// Whole levels through the screens, headless, with the local house-ad network and taps queued on
// the input layer as a player makes them: a level lost, continued through a rewarded ad and won,
// then the next level through an interstitial; a lost level restarted through an interstitial,
// and restarted again before the next one is due. Checked against the stored keys and the
// analytics events a run leaves.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/ScreenLevel.h"

namespace {

using Levels::GameStatusType;
using ScreensTest::ScreenLevel;
using ScreensTest::ScreenLevelOptions;

// Two armed enemies off the line of the player's shot: the shot misses and they shoot back.
void ArmedEnemies(Levels::Obstacle& obstacle) {
    GameTest::EnemyOptions options;
    options.ragdoll = false;
    GameTest::AddEnemy(obstacle, {-3, 0, 0}, options);
    GameTest::AddEnemy(obstacle, {-3, 0, 2}, options);
}

ScreenLevelOptions LevelThree(float minutesToInterstitial = 0.0f) {
    ScreenLevelOptions options;
    options.level = 3;
    options.network = GameTest::ScopedAds::Network::Local;
    options.player = true;
    options.fill = &ArmedEnemies;
    options.minutesToInterstitial = minutesToInterstitial;
    return options;
}

struct Play {
    ScreenLevel s;
    explicit Play(const ScreenLevelOptions& options) : s(options) {}

    services::ads::LocalAdNetwork& Network() { return *services::ads::AdSdk::Local(); }
    Players::Player& P() { return *s.parts.player; }

    void TapAt(engine::Vector2 screen) {
        GameTest::QueueTap(screen);
        s.Frame();
    }
    // Runs to the obstacle stop, waits for the tap hint and taps the game area.
    void ShootAtTheStop() {
        ASSERT_TRUE(s.Until([&] { return s.Shown(s.screens.tapToShoot); }, 10.0));
        TapAt({360.0f, 640.0f});
    }
    void LoseTheStop() {
        ShootAtTheStop();
        ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 15.0));
        s.Seconds(3.0);  // the enemies' bullets have ended their flights
    }
    // Waits for the full-screen ad's close button and taps it.
    void CloseTheAd() {
        ASSERT_TRUE(s.Until(
            [&] {
                auto ad = Network().ShowingAd();
                return ad && ad->closeButton.has_value();
            },
            5.0));
        TapAt(GameTest::FromWindow(Network().ShowingAd()->closeButton->Center()));
        s.Frames(2);
        ASSERT_FALSE(Network().ShowingAd().has_value());
    }
    // What a prop's blast does to each enemy of the stop: kills it, counts it and pays its coins.
    void BlastTheStop() {
        engine::BuildScope scope;
        auto& blast = engine::GameObject::Create("Blast");
        blast.SetTag(Constants::Tags::EXPLODE);
        auto& collider = blast.AddComponent<engine::SphereCollider>();
        collider.SetIsTrigger(true);
        for (const auto& enemy : s.level.generator->WayNow()->operator[](P()._pointId)->Enemies()) {
            blast.transform().SetPosition(enemy->transform().Position());
            enemy->CallTriggerEnter(collider);
        }
    }
    // The game's own events (leaving out the session and banner ones), in order.
    std::vector<std::string> LevelEvents() {
        static const std::set<std::string> skip = {"session_first", "session_start", "banner_started",
                                                   "banner_completed"};
        std::vector<std::string> out;
        for (const auto& e : s.world.Events())
            if (!skip.count(e)) out.push_back(e);
        return out;
    }
};

TEST(ScreensEndToEnd, ALostLevelContinuedThroughARewardedAdThenWonThenTheNextThroughAnInterstitial) {
    Play play(LevelThree());
    auto& s = play.s;
    EXPECT_EQ(s.screens.levelText->GetText(), "Level 3");
    play.TapAt(GameTest::ScreenCenter(*s.screens.startBtn));
    ASSERT_EQ(s.Status(), GameStatusType::Play);

    play.LoseTheStop();
    ASSERT_TRUE(s.Shown(s.screens.loseContinue));
    play.TapAt(GameTest::ScreenCenter(*s.screens.continueBtn));
    ASSERT_TRUE(play.Network().ShowingAd().has_value());
    EXPECT_EQ(play.Network().ShowingAd()->format, services::ads::AdFormat::Rewarded);
    // The reward comes with the end of the countdown: the character stands up into play.
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Play; }, 5.0));
    EXPECT_FALSE(s.Shown(s.screens.loseUI));
    EXPECT_TRUE(play.P().Alive());
    play.CloseTheAd();

    // Back at the same stop: this time the stop is cleared and the level won.
    ASSERT_TRUE(s.Until([&] { return s.Shown(s.screens.tapToShoot); }, 5.0));
    play.BlastTheStop();
    play.TapAt({360.0f, 640.0f});
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Win; }, 10.0));
    EXPECT_TRUE(s.Shown(s.screens.winUI));
    EXPECT_EQ(s.screens.winCoins->GetText(), "+4");
    EXPECT_EQ(s.screens.coins->GetText(), "4");
    EXPECT_EQ(s.screens.levelText->GetText(), "Level 3");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::COINS), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL_IS_END), 1);

    // Next level: the first interstitial of the run is shown, its close reloads into play.
    play.TapAt(GameTest::ScreenCenter(*s.screens.nextBtn));
    ASSERT_TRUE(play.Network().ShowingAd().has_value());
    EXPECT_EQ(play.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    EXPECT_EQ(s.loads, 1);
    play.CloseTheAd();
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(s.Shown(s.screens.startUI));
    EXPECT_EQ(s.screens.levelText->GetText(), "Level 4");
    EXPECT_EQ(s.screens.coins->GetText(), "4");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::IS_CONTINUE), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL_IS_END), 0);

    const std::vector<std::string> expected = {
        "level_started{level_id=3}",
        "level_failed{level_id=3}",
        "rewarded_started{placement=resurrection}",
        "rewarded_complete{placement=resurrection}",
        "level_completed{level_id=3}",
        "interstitial_started",
        "interstitial_complete",
        "level_started{level_id=4}",
    };
    EXPECT_EQ(play.LevelEvents(), expected);
}

TEST(ScreensEndToEnd, ALostLevelRestartsThroughAnInterstitialAndAgainAtOnceBeforeTheNextIsDue) {
    Play play(LevelThree(5.0f));
    auto& s = play.s;
    play.TapAt(GameTest::ScreenCenter(*s.screens.startBtn));
    const std::string ids = engine::PlayerPrefs::GetString(Constants::Prefs::IDS);
    ASSERT_FALSE(ids.empty());
    play.LoseTheStop();

    // A rewarded ad skipped before its reward leaves the continue on offer.
    play.TapAt(GameTest::ScreenCenter(*s.screens.continueBtn));
    ASSERT_TRUE(play.Network().ShowingAd().has_value());
    ASSERT_TRUE(play.Network().ShowingAd()->skipButton.has_value());
    play.TapAt(GameTest::FromWindow(play.Network().ShowingAd()->skipButton->Center()));
    s.Frames(2);
    EXPECT_FALSE(play.Network().ShowingAd().has_value());
    EXPECT_EQ(s.Status(), GameStatusType::Lose);
    EXPECT_TRUE(s.Shown(s.screens.loseContinue));

    // "No thanks": the first interstitial of the run, whatever the pacing, then the same level.
    play.TapAt(GameTest::ScreenCenter(*s.screens.restartTwoBtn));
    ASSERT_TRUE(play.Network().ShowingAd().has_value());
    EXPECT_EQ(play.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    play.CloseTheAd();
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(s.Shown(s.screens.startUI));
    EXPECT_FALSE(s.Shown(s.screens.loseUI));
    EXPECT_EQ(engine::PlayerPrefs::GetString(Constants::Prefs::IDS), ids);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL_IS_END), 0);

    // Lost again within the pacing minutes: the restart reloads at once, with no ad.
    play.LoseTheStop();
    EXPECT_TRUE(s.Shown(s.screens.loseContinue));  // a new scene offers the continue again
    play.TapAt(GameTest::ScreenCenter(*s.screens.restartTwoBtn));
    EXPECT_FALSE(play.Network().ShowingAd().has_value());
    ASSERT_EQ(s.loads, 3);
    s.Frame();
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::IS_CONTINUE), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString(Constants::Prefs::IDS), ids);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::COINS), 0);

    const std::vector<std::string> expected = {
        "level_started{level_id=3}",
        "level_failed{level_id=3}",
        "rewarded_started{placement=resurrection}",
        "rewarded_complete{placement=resurrection}",  // the impression pays even when skipped
        "interstitial_started",
        "interstitial_complete",
        "level_started{level_id=3}",
        "level_failed{level_id=3}",
        "level_started{level_id=3}",
    };
    EXPECT_EQ(play.LevelEvents(), expected);
}

}  // namespace
