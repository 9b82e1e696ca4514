#pragma once
// The levels the bot's tests play: the end-to-end level of tests/game/support (two enemies on a
// line to the right of the shot, a prop beyond them) for every level number, except a few that
// test the validator itself: level 7 shuts the far enemy and the prop in boxes of scenery (no
// bullet clears it), level 8 puts a wall across every straight line to the enemies (a curve
// round its edge clears it), and in the fixture worker level 66 makes the worker die mid-job.

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "tests/game/support/FullLevelKit.h"

namespace AutoplayTest {

inline constexpr const char* kScene = "Level";
inline constexpr int kBoxedLevel = 7;
inline constexpr int kWalledLevel = 8;
inline constexpr int kDeadlyLevel = 66;

/// The fixture levels, their analytics offline with the queue in the run's `dataDir`.
inline void RegisterFixtureScenes(engine::Engine& engine, const std::filesystem::path& dataDir) {
    engine.RegisterScene(kScene, [dataDir] {
        GameTest::FullLevelOptions options;
        options.analytics = Managers::OfflineAnalytics(dataDir, "a headless autoplay run");
        GameTest::BuildFullLevel(options);
        const int level = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL);
        using Layout = GameTest::FullLevelLayout;
        if (level == kWalledLevel) {
            // A wall across every straight line to the enemies, the prop boxed in: only a curve
            // round the wall's edge clears the stop.
            engine::GameObject& wall = engine::GameObject::Create("Wall before the enemies");
            wall.transform().SetPosition({2.2f, 1.5f, 21.0f});
            wall.AddComponent<engine::BoxCollider>().SetSize({4.4f, 3.0f, 0.4f});
            engine::GameObject& crate = engine::GameObject::Create("Box round the prop");
            crate.transform().SetPosition(Layout::Prop());
            crate.AddComponent<engine::BoxCollider>().SetSize({1.6f, 1.6f, 1.6f});
            return;
        }
        if (level != kBoxedLevel) return;
        engine::GameObject& box = engine::GameObject::Create("Box round the far enemy");
        box.transform().SetPosition(Layout::FarEnemy() + engine::Vector3{0.0f, 1.0f, 0.0f});
        box.AddComponent<engine::BoxCollider>().SetSize({2.4f, 3.0f, 2.4f});
        engine::GameObject& crate = engine::GameObject::Create("Box round the prop");
        crate.transform().SetPosition(Layout::Prop());
        crate.AddComponent<engine::BoxCollider>().SetSize({1.6f, 1.6f, 1.6f});
    });
}

}  // namespace AutoplayTest
