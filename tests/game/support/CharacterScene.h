#pragma once
// The scene of the characters' tests: the flow's managers, one route of one stop holding a placed
// obstacle at (2, 0, 0) filled by the test, coin popups with a camera, and a stand-in player
// character ten units back along the route.

#include <functional>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Player.h"
#include "game/UI/AddBonus.h"
#include "game/UI/BonusItem.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/PropKit.h"
#include "tests/game/support/SceneKit.h"

namespace CharacterTest {

constexpr float kSlowly = 0.5f;
const engine::Vector3 kObstacleAt{2, 0, 0};
const engine::Vector3 kPlayerAt{2, 0, -10};

struct Scene {
    GameTest::FlowLevel level;
    engine::Ref<Levels::Obstacle> obstacle;
    engine::Ref<engine::Camera> camera;
    engine::Ref<Players::Player> player;

    Levels::LevelManager& Manager() const { return *level.manager; }
    Levels::LevelGenerator& Generator() const { return *level.generator; }
};

/// Coin popups: an AddBonus with a camera at the origin looking along +z and a label template.
inline engine::Camera& AddCoinPopups() {
    engine::BuildScope scope;
    engine::GameObject& cameraObject = engine::GameObject::Create("Camera");
    cameraObject.transform().SetPosition({2, 1.5f, -6});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    engine::Prefab label("Bonus label", [](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Bonus label", parent);
        auto& item = go.AddComponent<UI::BonusItem>();
        item._addPosUp = 50;
        item._timeToAddPos = 0.5f;
        return go;
    });
    engine::GameObject& template_ = engine::Object::Instantiate(label, nullptr);
    auto& bonus = engine::GameObject::Create("AddBonus").AddComponent<UI::AddBonus>();
    bonus._camera = &camera;
    bonus._pref = template_.GetComponent<UI::BonusItem>();
    return camera;
}

/// Loads the scene into `world`; `fill` adds the obstacle's enemies and props (it runs once, on
/// the placed obstacle). The level waits on the start screen.
inline Scene Load(GameTest::GameWorld& world, std::function<void(Levels::Obstacle&)> fill,
                  bool withPlayer = true) {
    auto scene = std::make_shared<Scene>();
    world.LoadLevel([scene, fill, withPlayer] {
        GameTest::FlowLevelOptions options;
        options.routes = 1;
        options.stops = 1;
        options.generationStops = {};
        options.placedStops = {0};
        options.templates = {};
        options.scenerySlots = 0;
        options.windows = 0;
        options.slowlyTime = kSlowly;
        options.analytics = false;
        options.fill = [scene, fill](Levels::Obstacle& obstacle) {
            scene->obstacle = &obstacle;
            if (fill) fill(obstacle);
        };
        scene->camera = &AddCoinPopups();
        if (withPlayer) scene->player = &GameTest::AddStandInPlayer(kPlayerAt);
        scene->level = GameTest::BuildFlowLevel(options);
    });
    world.Step(1);
    return *scene;
}

/// Screen point the coin label of a payment at `world` is placed at.
inline engine::Vector3 ScreenOf(const Scene& scene, engine::Vector3 world) {
    return scene.camera->WorldToScreenPoint(world);
}

/// Where the newest coin label stands (its screen point), or nothing when none is shown.
inline bool LastLabel(engine::Vector3& at) {
    UI::AddBonus* bonus = UI::AddBonus::Instance.Get();
    if (!bonus || bonus->PoolBonus().InUse().empty()) return false;
    at = bonus->PoolBonus().InUse().back()->transform().Position();
    return true;
}

}  // namespace CharacterTest
