#pragma once
// A level scene for the screens' tests: the flow's managers on a short route, the advertising
// manager on a chosen network, the screens, and on request the settings panel, the player
// character (with its camera, joystick and EventSystem) and the debug tools.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFactory.h"
#include "game/Constants.h"
#include "game/Levels/GameStatusType.h"
#include "game/Managers/ApplovinManager.h"
#include "game/UI/UIManager.h"
#include "tests/game/support/FakeAdNetwork.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ScreenKit.h"
#include "tests/game/support/ShootingKit.h"

namespace ScreensTest {

using Levels::GameStatusType;

struct ScreenLevelOptions {
    /// The stored "Level" before the first load (0 leaves the key missing).
    int level = 3;
    GameTest::ScopedAds::Network network = GameTest::ScopedAds::Network::Fake;
    /// The manager's settings; TestAdsSettings() when not given.
    std::optional<services::config::AdsSettings> adsSettings;
    /// Create the advertising manager.
    bool ads = true;
    float minutesToInterstitial = 0.0f;
    bool player = false;
    bool settings = false;
    std::vector<int> obstacleStops = {1};
    GameTest::ObstacleFill fill;
    /// Extra scene content, built last.
    std::function<void()> extra;
};

struct ScreenLevel {
    GameTest::ScopedAds adsScope;
    GameTest::GameWorld world;
    GameTest::FlowLevel level;
    GameTest::ScreenParts screens;
    GameTest::SettingsParts settings;
    GameTest::PlayerParts parts;
    engine::Ref<Managers::ApplovinManager> ads;
    int loads = 0;

    explicit ScreenLevel(const ScreenLevelOptions& options = {})
        : adsScope(options.network, options.adsSettings.value_or(GameTest::TestAdsSettings())) {
        if (options.level > 0) engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, options.level);
        GameTest::FlowLevelOptions flow;
        flow.routes = std::max(options.level, 1) + 1;  // the next level has its route too
        flow.stops = 3;
        flow.generationStops = {};
        flow.placedStops = options.obstacleStops;
        flow.fill = options.fill;
        world.LoadLevel([this, flow, options] {
            ++loads;
            if (!options.player) engine::UiFactory::CreateEventSystem();
            // Only the first scene makes the advertising manager stick; later copies destroy
            // themselves, which is what a real level scene does on every reload.
            if (options.ads)
                ads = &GameTest::AddApplovinManager(options.minutesToInterstitial, adsScope.Settings());
            level = GameTest::BuildFlowLevel(flow);
            if (options.player) parts = GameTest::AddPlayer(level);
            screens = GameTest::AddScreens();
            if (options.settings) settings = GameTest::AddSettings();
            if (options.extra) options.extra();
        });
        Frame();
    }

    Managers::ApplovinManager& Ads() { return *Managers::ApplovinManager::Instance; }
    GameTest::FakeAdNetwork& Fake() { return *GameTest::FakeAdNetwork::Current(); }
    UI::UIManager& Ui() { return *screens.ui; }
    Levels::LevelManager& Manager() { return *level.manager; }
    GameStatusType Status() { return level.manager->GameStatus(); }
    void SetStatus(GameStatusType s) { level.manager->SetGameStatus(s); }

    void Frame(double dt = 1.0 / 60.0) { GameTest::InputFrame(world.Engine(), dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) { GameTest::InputSeconds(world.Engine(), s); }
    bool Until(const std::function<bool()>& condition, double maxSeconds = 10.0) {
        for (double t = 0; t < maxSeconds; t += 1.0 / 60.0) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    /// A tap on a UI element through the input layer and the EventSystem.
    void Tap(engine::Component& element) {
        GameTest::QueueTap(GameTest::ScreenCenter(element));
        Frame();
    }
    bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }
    int Count(const std::vector<std::string>& events, const std::string& name) {
        return int(std::count(events.begin(), events.end(), name));
    }
};

}  // namespace ScreensTest
