// The developer aids: the five-second long press that opens the mediation debugger, and the key
// that stores a chosen level number.

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "game/Levels/LevelManager.h"
#include "game/OpenDebugMenu.h"
#include "game/SetLevelPrefsForLevel.h"
#include "tests/game/support/ScreenLevel.h"

namespace {

using ScreensTest::ScreenLevel;
using ScreensTest::ScreenLevelOptions;

// The two references are declared before s because members are built in declaration order: they
// already exist if the extra callback runs while s is being constructed. That callback holds a
// reference to this object, so the object must stay at its address while the callback can run.
struct DebugLevel {
    engine::Ref<OpenDebugMenu> menu;
    engine::Ref<SetLevelPrefsForLevel> shortcut;
    ScreenLevel s;

    DebugLevel() : s(Options(*this)) {}

    static ScreenLevelOptions Options(DebugLevel& self) {
        ScreenLevelOptions options;
        options.extra = [&self] {
            engine::BuildScope scope;
            // An invisible raycast target in the top left corner holds the long press.
            engine::Canvas& canvas = engine::UiFactory::CreateCanvas("Debug canvas", 200);
            // Keeps the area's size in screen pixels whatever the screen size.
            canvas.SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
            engine::Image& area = engine::UiFactory::CreateImage(
                canvas.transform(), "Debug area", engine::RectLayout::At({0, 1}, {60, -60}, {100, 100}),
                engine::Sprite::Rectangle(), engine::Color::Clear());
            self.menu = &area.gameObject().AddComponent<OpenDebugMenu>();
            self.shortcut =
                &engine::GameObject::Create("Level shortcut").AddComponent<SetLevelPrefsForLevel>();
            // Differs from the 3 the tests store, so a write by the shortcut can be told apart.
            self.shortcut->Level = 12;
        };
        return options;
    }

    // The queued press reaches the menu only when a frame runs, so Press and Release each run one.
    void Press() {
        GameTest::QueuePress(GameTest::ScreenCenter(*menu));
        s.Frame();
    }
    void Release() {
        GameTest::QueueRelease(GameTest::ScreenCenter(*menu));
        s.Frame();
    }
};

TEST(OpenDebugMenuTest, HoldingFiveGameSecondsOpensTheDebuggerAndAnEarlierReleaseNothing) {
    DebugLevel d;
    d.Press();
    d.s.Seconds(4.9);
    d.Release();
    // 4.9 + 1.0 is past five seconds, so a hold that went on counting after the release would open
    // the debugger here.
    d.s.Seconds(1.0);
    EXPECT_FALSE(d.s.Fake().debuggerShown);
    EXPECT_FALSE(d.menu->TapCorutine.IsRunning());

    d.Press();
    // Slightly over five seconds, to leave room for the frame steps.
    d.s.Seconds(5.05);
    EXPECT_TRUE(d.s.Fake().debuggerShown);
    EXPECT_EQ(d.s.Fake().Count("ShowMediationDebugger"), 1);
    d.Release();
}

TEST(OpenDebugMenuTest, WithGameTimeStoppedTheLongPressNeverCompletes) {
    DebugLevel d;
    d.Press();
    engine::Time::SetTimeScale(0.0f);  // as the open settings panel does
    // Well past five seconds of stepping, so only the stopped game clock holds the press back; its
    // coroutine is still waiting.
    d.s.Seconds(8.0);
    EXPECT_FALSE(d.s.Fake().debuggerShown);
    EXPECT_TRUE(d.menu->TapCorutine.IsRunning());
    d.Release();
    engine::Time::SetTimeScale(1.0f);
    // With time running again, six more seconds would finish the wait if the release had not ended
    // it.
    d.s.Seconds(6.0);
    EXPECT_FALSE(d.s.Fake().debuggerShown);
}

TEST(SetLevelPrefsForLevelTest, KeyAStoresTheLevelEachTimeAndTheRunningLevelWaitsForAReload) {
    DebugLevel d;
    for (int press = 0; press < 2; ++press) {
        // Put back to 3 before each press, so the second 12 must come from the second press. The
        // key is released in between to make that a new press.
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, 3);
        engine::Input::QueueKeyDown(engine::KeyCode::A);
        d.s.Frame();
        engine::Input::QueueKeyUp(engine::KeyCode::A);
        d.s.Frame();
        EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 12);
    }
    // Another key must leave the stored level alone.
    engine::Input::QueueKeyDown(engine::KeyCode::B);
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, 3);
    d.s.Frame();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 3);
    // Now 12 is stored, but the running level and its label keep showing 3 until the scene is
    // reloaded.
    engine::Input::QueueKeyDown(engine::KeyCode::A);
    d.s.Frame();
    EXPECT_EQ(d.s.Manager().Level(), 3);
    EXPECT_EQ(d.s.screens.levelText->GetText(), "Level 3");
    Levels::LevelManager::ReloadScene();
    d.s.Frames(2);
    EXPECT_EQ(d.s.Manager().Level(), 12);
    EXPECT_EQ(d.s.screens.levelText->GetText(), "Level 12");
}

}  // namespace
