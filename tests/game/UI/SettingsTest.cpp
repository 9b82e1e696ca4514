// The settings panel: closed and at time scale 1 on every load, stopping game time while open,
// the sound and vibration switches with their pictures, and its restart.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/LevelManager.h"
#include "tests/game/support/ScreenLevel.h"

namespace {

using Levels::GameStatusType;
using ScreensTest::ScreenLevel;
using ScreensTest::ScreenLevelOptions;

// The panel is asked for through the options; the other options keep their defaults.
ScreenLevelOptions WithSettings() {
    ScreenLevelOptions options;
    options.settings = true;
    return options;
}

// Counts the game-time seconds that pass for a routine on its object.
struct GameClock : engine::Component {
    // Goes up by one for each wait of 0.1 s, so ten ticks make one second of game time.
    int ticks = 0;
    void Start() override { StartCoroutine(Tick()); }
    engine::Routine Tick() {
        for (;;) {
            // The wait runs on scaled time: at time scale 0 it does not finish, which is what the
            // open panel is tested with.
            co_await engine::WaitForSeconds(0.1f);
            ++ticks;
        }
    }
};

// The first load shows both switches on with the panel closed. The second half then changes the
// stored values and the time scale behind the panel's back and reloads, so what is seen afterwards
// must come from the new scene reading them.
TEST(SettingsPanel, EveryLoadClosesThePanelAtTimeScaleOneAndShowsTheStoredSwitches) {
    ScreenLevel s(WithSettings());
    const auto& p = s.settings;
    EXPECT_FALSE(p.settings->IsOpen());
    EXPECT_FALSE(s.Shown(p.panel));
    EXPECT_FALSE(p.soundBtn->gameObject().ActiveSelf());
    EXPECT_FALSE(p.vibrationBtn->gameObject().ActiveSelf());
    EXPECT_FALSE(p.restartBtn->gameObject().ActiveSelf());
    EXPECT_EQ(p.soundImage->GetSprite(), GameTest::SoundOnSprite());
    EXPECT_EQ(p.vibrationImage->GetSprite(), GameTest::VibrationOnSprite());

    // A volume the game never writes reads as sound off; a flag other than 1 as vibration off.
    engine::PlayerPrefs::SetFloat(Constants::Prefs::AUDIO_VOLUME, 0.5f);
    engine::PlayerPrefs::SetInt(Constants::Prefs::VIBRATION_IS, 2);
    // A value other than 1, so that the 1 seen after the reload has to be set by the load itself.
    engine::Time::SetTimeScale(0.25f);
    Levels::LevelManager::ReloadScene();
    s.Frame();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);  // set by the new panel as it is created
    s.Frame();
    EXPECT_EQ(s.settings.soundImage->GetSprite(), GameTest::SoundOffSprite());
    EXPECT_EQ(s.settings.vibrationImage->GetSprite(), GameTest::VibrationOffSprite());
}

TEST(SettingsPanel, OpenStopsGameTimeAndClosingResumesAtOneEvenFromSlowMotion) {
    ScreenLevelOptions options = WithSettings();
    // Declared before the ScreenLevel because the level runs the extra callback, which fills this
    // Ref through a captured reference.
    engine::Ref<GameClock> clock;
    options.extra = [&clock] {
        engine::BuildScope scope;
        clock = &engine::GameObject::Create("Clock").AddComponent<GameClock>();
    };
    ScreenLevel s(options);
    const auto& p = s.settings;
    s.Tap(*p.settingsBtn);
    ASSERT_TRUE(p.settings->IsOpen());
    EXPECT_TRUE(s.Shown(p.panel));
    EXPECT_TRUE(p.soundBtn->gameObject().ActiveSelf());
    EXPECT_TRUE(p.vibrationBtn->gameObject().ActiveSelf());
    EXPECT_TRUE(p.restartBtn->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
    // At normal speed the second that follows would add about ten ticks; an unchanged count shows
    // that game time stood still while frames went on.
    const int ticks = clock->ticks;
    s.Seconds(1.0);
    EXPECT_EQ(clock->ticks, ticks);

    s.Tap(*p.settingsBtn);
    EXPECT_FALSE(p.settings->IsOpen());
    EXPECT_FALSE(s.Shown(p.panel));
    EXPECT_FALSE(p.restartBtn->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    // Five waits of 0.1 s fit into 0.55 s. Asking for four leaves room for waits that end on a
    // frame slightly after their time.
    s.Seconds(0.55);
    EXPECT_GE(clock->ticks, ticks + 4);

    // Opening and closing the panel during slow motion gives 1, not the slowed scale that was in
    // force before it opened.
    s.Manager().TimeScaleSlowly();
    s.Tap(*p.settingsBtn);
    s.Tap(*p.settingsBtn);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);  // the slow motion is over early
}

// Each tap is checked in the stored preference and in the picture, and sound also in the audio
// source, since a stored 0 alone would not show that the source is muted. Sound is stored as a
// volume of 0 or 1, vibration as an integer 0 or 1.
TEST(SettingsPanel, TheSwitchesToggleTheStoredValuesAndTheirPictures) {
    ScreenLevel s(WithSettings());
    const auto& p = s.settings;
    s.Tap(*p.settingsBtn);
    s.Tap(*p.soundBtn);
    EXPECT_FALSE(Levels::AudioManager::Instance->AudioIs());
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(Constants::Prefs::AUDIO_VOLUME), 0.0f);
    EXPECT_FLOAT_EQ(Levels::AudioManager::Instance->_audioSource->Volume(), 0.0f);
    EXPECT_EQ(p.soundImage->GetSprite(), GameTest::SoundOffSprite());
    s.Tap(*p.soundBtn);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(Constants::Prefs::AUDIO_VOLUME), 1.0f);
    EXPECT_EQ(p.soundImage->GetSprite(), GameTest::SoundOnSprite());

    s.Tap(*p.vibrationBtn);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::VIBRATION_IS), 0);
    EXPECT_EQ(p.vibrationImage->GetSprite(), GameTest::VibrationOffSprite());
    s.Tap(*p.vibrationBtn);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::VIBRATION_IS), 1);
    EXPECT_EQ(p.vibrationImage->GetSprite(), GameTest::VibrationOnSprite());
    // Four taps on the switches leave the panel open.
    EXPECT_TRUE(p.settings->IsOpen());
}

// This restart goes back to the start screen, unlike the one on the lose screen, which reloads
// straight into play. It also shows no interstitial.
TEST(SettingsPanel, RestartReportsTheLevelAndReloadsToTheStartScreen) {
    ScreenLevel s(WithSettings());
    s.SetStatus(GameStatusType::Play);
    s.SetStatus(GameStatusType::Win);  // the stored level is already the next one
    // Drops the events logged by the play and the win, so that front() further down is the one
    // logged by the restart.
    s.world.ClearTrace();
    // The restart button is inactive until the panel is open, so this tap has to come first.
    s.Tap(*s.settings.settingsBtn);
    s.Tap(*s.settings.restartBtn);
    // Reloaded with the clock still stopped; the new scene's panel sets it going again.
    ASSERT_EQ(s.loads, 2);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    s.Frames(2);
    EXPECT_EQ(s.Status(), GameStatusType::Start);
    EXPECT_TRUE(s.Shown(s.screens.startUI));
    EXPECT_FALSE(s.settings.settings->IsOpen());
    EXPECT_EQ(s.Manager().Level(), 4);
    const auto events = s.world.Events();
    ASSERT_FALSE(events.empty());
    // Level 3 was played and the win stored 4, so the event carries 4, the same number the
    // reloaded manager gives.
    EXPECT_EQ(events.front(), "level_restart{level_id=4}");
    EXPECT_EQ(s.Fake().Count("Show interstitial"), 0);
}

}  // namespace
