// The interface of the shipped level scene, screen by screen, as a player finds it: every press
// goes through the input layer at the place the real layout gives the element, and every check
// is something a player would see (the screen that is up, whether time runs, the stored switches,
// the icons) or the trace would show.

#include <gtest/gtest.h>

#include "content/scene/Sprites.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/Constants.h"
#include "game/Other/ParticleArray.h"
#include "game/Players/Player.h"
#include "game/closeParticle.h"
#include "game/moveArrow.h"
#include "tests/content/ShippedLevel.h"
#include "tests/content/ShotBot.h"

namespace ContentTest {
namespace {

using Levels::GameStatusType;
using Prefs = Constants::Prefs;

// Reads the icon the scene shows now, so the tests can compare it with a named sprite before and
// after a press. A missing object or one without an Image gives a default sprite, which makes a
// wrong name show up in the comparison instead of as a null dereference.
engine::Sprite IconOf(ShippedLevel& s, const std::string& name) {
    engine::GameObject* icon = s.Find(name);
    engine::Image* image = icon ? icon->GetComponent<engine::Image>() : nullptr;
    return image ? image->GetSprite() : engine::Sprite{};
}

// Runs at the first stop, where a tap on the play would shoot. That is what gives the check for
// zero shots its meaning: the tap beside the box must be taken by the panel and not reach the game
// behind it.
TEST(ShippedSettings, TheGearOpensThePanelThatFreezesTheGameAndClosesItAgain) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    EXPECT_FALSE(s.Shown("Settings panel"));

    ASSERT_TRUE(s.Tap("Settings button"));
    EXPECT_TRUE(s.Shown("Settings panel"));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    for (const char* button : {"Sound button", "Vibration button", "Settings restart button"})
        EXPECT_TRUE(s.Reachable(button)) << button;
    // The gear stays on top of the panel's dim; a tap on the dim beside the box does nothing.
    EXPECT_TRUE(s.Reachable("Settings button"));
    // The point is given as fractions of the panel: halfway across and 8% along its height, which
    // is clear of the box with the buttons. The dereference relies on the panel being up, as
    // checked above.
    s.TapAt(*s.PointIn("Settings panel", 0.5f, 0.08f));
    EXPECT_TRUE(s.Shown("Settings panel"));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(s.PlayerShots("fired"), 0) << "a tap on the panel is no shot";

    ASSERT_TRUE(s.Tap("Settings button"));
    EXPECT_FALSE(s.Shown("Settings panel"));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
}

// Opens the panel straight from the start screen, with no level in play. Each switch goes on, off
// and on again, and the stored key is checked together with the icon at both ends, so neither can
// change without the other.
TEST(ShippedSettings, SoundAndVibrationSwitchTheStoredKeysAndTheirIcons) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.Tap("Settings button"));
    EXPECT_EQ(IconOf(s, "Sound button icon"), engine::Sprite::Named(content::SpriteNames::kSoundOn));
    EXPECT_EQ(IconOf(s, "Vibration button icon"), engine::Sprite::Named(content::SpriteNames::kVibrationOn));

    ASSERT_TRUE(s.Tap("Sound button"));
    // The fallback of -1 is a value the switch does not store, so a key that was not written fails
    // here instead of passing for "off". The other preference checks in this file use -1 in the
    // same way.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(Prefs::AUDIO_VOLUME, -1.0f), 0.0f);
    EXPECT_EQ(IconOf(s, "Sound button icon"), engine::Sprite::Named(content::SpriteNames::kSoundOff));
    ASSERT_TRUE(s.Tap("Vibration button"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Prefs::VIBRATION_IS, -1), 0);
    EXPECT_EQ(IconOf(s, "Vibration button icon"), engine::Sprite::Named(content::SpriteNames::kVibrationOff));

    ASSERT_TRUE(s.Tap("Sound button"));
    ASSERT_TRUE(s.Tap("Vibration button"));
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(Prefs::AUDIO_VOLUME, -1.0f), 1.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Prefs::VIBRATION_IS, -1), 1);
    EXPECT_EQ(IconOf(s, "Sound button icon"), engine::Sprite::Named(content::SpriteNames::kSoundOn));
    EXPECT_EQ(IconOf(s, "Vibration button icon"), engine::Sprite::Named(content::SpriteNames::kVibrationOn));
    EXPECT_TRUE(s.Shown("Settings panel")) << "the switches leave the panel open";
}

// The restart is pressed while the panel holds time at 0, so the reloaded level has to come up
// with time back at 1. Unlike the restart from the lose screen, this one lands on the start screen
// and stores IS_CONTINUE as 0.
TEST(ShippedSettings, RestartReloadsTheLevelAtItsStartScreenWithTimeRunning) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.Tap("Settings button"));
    ASSERT_TRUE(s.Tap("Settings restart button"));
    s.Frames(2);
    EXPECT_TRUE(s.Reachable("Play button"));
    EXPECT_FALSE(s.Shown("Settings panel"));
    EXPECT_EQ(s.Status(), GameStatusType::Start);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(s.Count(s.Events(), "level_restart{level_id=1}"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Prefs::IS_CONTINUE, -1), 0);
}

// The two taps open the panel and close it again, so time runs once more during the two seconds
// that follow. A shot wrongly begun by either tap would have time to show up in the count.
TEST(ShippedShot, ATapOnTheGearAtAStopIsNoShotAndTheNextTapOnThePlayIs) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.Tap("Settings button"));
    ASSERT_TRUE(s.Tap("Settings button"));
    s.Seconds(2.0);
    EXPECT_EQ(s.PlayerShots("fired"), 0);
    EXPECT_TRUE(s.Shown("Tap to shoot")) << "the stop still waits for its tap";

    s.TapAt(ShippedLevel::kGameArea);
    // The shot is awaited for up to three seconds, since the trace need not show it in the frame
    // of the tap.
    EXPECT_TRUE(s.Until([&] { return s.PlayerShots("fired") == 1; }, 3.0));
    EXPECT_FALSE(s.Shown("Tap to shoot"));
}

// A wide shot loses the level, and the ad's reward then has to undo that loss without a reload:
// the player is alive, the lose screen is gone and the same stop can be shot at again.
TEST(ShippedLose, ContinueWatchesAHouseRewardedAdAndStandsThePlayerUpAtTheSameStop) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Lose; }, 20.0));
    ASSERT_TRUE(s.Until([&] { return s.Reachable("Continue button"); }, 3.0));
    EXPECT_TRUE(s.Reachable("No thanks button"));
    EXPECT_FALSE(s.Shown("Restart only"));

    ASSERT_TRUE(s.Tap("Continue button"));
    ASSERT_TRUE(s.Network().ShowingAd().has_value());
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Rewarded);
    // Play resumes before the test closes the ad. The reward has to come while the ad is still up,
    // so this wait must stay ahead of CloseTheAdWhenItLets.
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Play; }, 6.0));
    EXPECT_TRUE(Players::Player::Instance->Alive());
    EXPECT_FALSE(s.Shown("Lose"));
    ASSERT_TRUE(s.CloseTheAdWhenItLets());
    EXPECT_EQ(s.Count(s.Events(), "rewarded_started{placement=resurrection}"), 1);
    // The same stop again: its hint comes back and a tap fires.
    EXPECT_TRUE(s.ShootStraight());
    // The count runs over the whole session: the wide shot that lost was the first, this one is
    // the second.
    EXPECT_TRUE(s.Until([&] { return s.PlayerShots("fired") == 2; }, 3.0));
}

TEST(ShippedLose, NoThanksRestartsThroughAnInterstitialIntoPlay) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    // This single wait covers both the loss and the time the lose screen takes to offer the
    // button, hence the long limit.
    ASSERT_TRUE(s.Until([&] { return s.Reachable("No thanks button"); }, 20.0));
    ASSERT_TRUE(s.Tap("No thanks button"));
    ASSERT_TRUE(s.Network().ShowingAd().has_value()) << "the first interstitial of a run is due";
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    ASSERT_TRUE(s.CloseTheAdWhenItLets());
    s.Frames(2);
    // The reload skips the start screen.
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(s.Shown("Start"));
    EXPECT_FALSE(s.Shown("Lose"));
    EXPECT_EQ(s.Count(s.Events(), "interstitial_started"), 1);
}

TEST(ShippedWin, NextShowsAnInterstitialAndThenTheNextLevel) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    // The bot drives the same world that `s` wraps, so its shots and the taps below act on one
    // game. Level 1 is won by clearing a single stop, which is why one ShootStop is enough.
    ShotBot bot(s.world);
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(bot.ShootStop().cleared);
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Win; }, 20.0));
    EXPECT_TRUE(s.Shown("Win"));
    // The ribbon slides in first; then NEXT, and the level pointer has taken level 1's step.
    EXPECT_FALSE(s.Shown("Next button"));
    ASSERT_TRUE(s.Until([&] { return s.Reachable("Next button"); }, 2.0));
    EXPECT_EQ(IconOf(s, "Level pointer marker 0"), engine::Sprite::Named(content::SpriteNames::kMarkerDone));
    EXPECT_EQ(IconOf(s, "Level pointer marker 1"), engine::Sprite::Named(content::SpriteNames::kMarker));

    // The cannons at the sides fired together as the screen came up.
    auto* cannons = s.world.Engine().FindObjectOfType<Other::ParticleArray>();
    ASSERT_NE(cannons, nullptr);
    EXPECT_EQ(cannons->Count(), 2);
    for (const auto& effect : *cannons) EXPECT_TRUE(effect && effect->IsAlive());

    ASSERT_TRUE(s.Tap("Next button"));
    ASSERT_TRUE(s.Network().ShowingAd().has_value());
    EXPECT_EQ(s.Network().ShowingAd()->format, services::ads::AdFormat::Interstitial);
    ASSERT_TRUE(s.CloseTheAdWhenItLets());
    s.Frames(2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    // The stored level and the running LevelManager are checked apart: the first is what a later
    // launch would read, the second is what the reloaded scene uses.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Prefs::LEVEL, -1), 2);
    EXPECT_EQ(Levels::LevelManager::Instance->Level(), 2);
}

TEST(ShippedStart, PressingPlayHoldsItsPulseStillAndTheFirstLevelsMarksGoWithTheFirstTouchAndShot) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    // Level 1 points at its first target: the arrow over it, the sparkles at its feet.
    ASSERT_NE(s.world.Engine().FindObjectOfType<moveArrow>(), nullptr);
    ASSERT_NE(s.world.Engine().FindObjectOfType<closeParticle>(), nullptr);
    engine::GameObject* play = s.Find("Play button");
    ASSERT_NE(play, nullptr);
    s.Seconds(0.3);
    EXPECT_NE(play->transform().LocalScale(), engine::Vector3::One()) << "the PLAY button pulses";

    // Press and release are sent separately here, because the pulse has to be seen at rest while
    // the finger is still down. The level starts on the release.
    s.Press(*s.Middle("Play button"));
    s.Seconds(0.5);
    EXPECT_EQ(play->transform().LocalScale(), engine::Vector3::One()) << "and holds still under the finger";
    EXPECT_EQ(s.world.Engine().FindObjectOfType<moveArrow>(), nullptr) << "the first touch takes the arrow";
    s.Release(*s.Middle("Play button"));
    EXPECT_EQ(s.Status(), GameStatusType::Play);

    ASSERT_TRUE(s.ShootStraight());
    ASSERT_TRUE(s.Until([&] { return s.PlayerShots("fired") == 1; }, 3.0));
    EXPECT_EQ(s.world.Engine().FindObjectOfType<closeParticle>(), nullptr)
        << "the first shot hides the sparkles";
}

TEST(ShippedDebugger, OnlyALongHoldOnTheHiddenCornerOpensIt) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    // The very corner: the part of the hidden square the coin counter leaves free.
    const engine::Vector2 corner = *s.PointIn("Debug corner", 0.92f, 0.92f);
    // Makes sure that the point hits the hidden square and not something lying over it. Without
    // this, the short hold below could pass just by missing the corner.
    ASSERT_EQ(engine::EventSystem::Raycast(corner).object, s.Find("Debug corner"));

    // Holding the coin counter opens nothing, nor does letting go of the corner too soon.
    s.Press(*s.Middle("Coin pill"));
    // Six seconds is longer than the 5.1 that open the debugger further down, so the place of the
    // press must be what keeps it shut, not its length.
    s.Seconds(6.0);
    s.Release(*s.Middle("Coin pill"));
    s.Press(corner);
    s.Seconds(4.5);
    s.Release(corner);
    // The extra second catches a timer that keeps running after the release: 4.5 + 1.0 = 5.5
    // seconds would be past the 5.1 that suffice below.
    s.Seconds(1.0);
    EXPECT_FALSE(s.Network().IsMediationDebuggerShown());

    // A fresh hold on the same point. Together with the 4.5 seconds above, it places the needed
    // time between 4.5 and 5.1 seconds.
    s.Press(corner);
    s.Seconds(5.1);
    EXPECT_TRUE(s.Network().IsMediationDebuggerShown());
    s.Release(corner);
    EXPECT_EQ(s.Status(), GameStatusType::Start) << "the holds neither started the level nor fired";
}

}  // namespace
}  // namespace ContentTest
