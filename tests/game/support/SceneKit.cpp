/*
 * Builds level scenes out of small helpers that create an object, add its component and fill in
 * the component's fields directly. Helpers that set component fields do so under an
 * engine::BuildScope, which holds Awake back until the fields are in place. Placed obstacles and
 * obstacle templates share one shape through ShapeObstacle and differ in how they are created and
 * where they are stored. BuildFlowLevel chains the helpers under one outer scope: managers first,
 * then routes with their stops, obstacles and scenery, then templates and windows, and last the
 * generator, which is handed the lists collected on the way.
 */
#include "tests/game/support/SceneKit.h"

#include <cassert>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/Constants.h"
#include "game/Players/Enemy.h"

namespace GameTest {

namespace {

engine::Transform& Child(engine::GameObject& parent, const std::string& name, engine::Vector3 local) {
    engine::GameObject& child = engine::GameObject::Create(name, &parent.transform());
    child.transform().SetLocalPosition(local);
    return child.transform();
}

// Opens no BuildScope of its own: AddPlacedObstacle calls it inside one, and the prefab function
// calls it inside whatever build is instantiating the prefab.
Levels::Obstacle& ShapeObstacle(engine::GameObject& go, float timeToKill) {
    auto& obstacle = go.AddComponent<Levels::Obstacle>();
    obstacle._shotPoint = &Child(go, "ShotPoint", {0, 1, 0});
    obstacle._moveLook = &Child(go, "MoveLook", {0, 3, -5});
    obstacle._timeToKill = timeToKill;
    return obstacle;
}

}  // namespace

Levels::Way& AddRoute(const std::string& name, int stops, engine::Vector3 origin, float spacing) {
    engine::BuildScope scope;
    engine::GameObject& root = engine::GameObject::Create(name);
    auto& way = root.AddComponent<Levels::Way>();
    for (int i = 0; i < stops; ++i) {
        engine::GameObject& stopObject =
            engine::GameObject::Create(name + "/Stop " + std::to_string(i), &root.transform());
        // This is a world position, so `origin` shifts the stops while the route root stays where
        // it was created. With origin (100, 0, 0) and spacing 10, stop 2 stands at (100, 0, 20),
        // its LookAt at (100, 0, 25) and its GeneratePoint at (102, 0, 20).
        stopObject.transform().SetPosition(origin + engine::Vector3{0, 0, spacing * static_cast<float>(i)});
        auto& stop = stopObject.AddComponent<Levels::WayPoint>();
        stop._moveTo = &Child(stopObject, "MoveTo", {0, 0, 0});
        stop._lookAt = &Child(stopObject, "LookAt", {0, 0, 5});
        stop._generatePoint = &Child(stopObject, "GeneratePoint", {2, 0, 0});
        // Stops are appended in walking order, so a stop's place in _points is the index that
        // StopOf and the options use.
        way._points.emplace_back(&stop);
    }
    return way;
}

Levels::WayPoint& StopOf(Levels::Way& way, int index) {
    // The check exists only in builds with assertions on, so callers with an uncertain index test
    // it against Count() first, as MakeGenerationStops does.
    assert(index >= 0 && index < static_cast<int>(way._points.size()) &&
           way._points[static_cast<std::size_t>(index)]);
    return *way._points[static_cast<std::size_t>(index)];
}

void MakeGenerationStops(Levels::Way& way, const std::vector<int>& indices) {
    for (int i : indices) {
        // Indices outside the route are skipped, so one list can serve routes of different
        // lengths: {1, 3} on a three-stop route marks stop 1 alone.
        if (i >= 0 && i < way.Count()) StopOf(way, i)._isGenerate = true;
    }
}

Levels::Obstacle& AddPlacedObstacle(Levels::WayPoint& stop, float timeToKill, const ObstacleFill& fill) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create(stop.Name() + "/Obstacle");
    engine::Transform* at = stop.GeneratePoint();
    // The obstacle is a root object rather than a child of the stop, so it takes the world
    // position of the generate point, or of the stop itself when there is none.
    go.transform().SetPosition(at ? at->Position() : stop.transform().Position());
    Levels::Obstacle& obstacle = ShapeObstacle(go, timeToKill);
    if (fill) fill(obstacle);
    // Switched off before the scope closes, and only after `fill` has run, so the contents are
    // complete while still out of play.
    go.SetActive(false);
    stop._obstacle = &obstacle;
    return obstacle;
}

Levels::Obstacle& AddObstacleTemplate(const std::string& name, bool isNeedToRotate, float timeToKill,
                                      ObstacleFill fill) {
    // The function captures by value because the prefab can run it again for a clone long after
    // this call has returned, when references to the parameters would dangle. Anything `fill`
    // itself refers to must live as long as clones can be made.
    engine::Prefab prefab(
        name, [name, isNeedToRotate, timeToKill, fill](engine::Transform* parent) -> engine::GameObject& {
            engine::GameObject& go = engine::GameObject::Create(name, parent);
            Levels::Obstacle& obstacle = ShapeObstacle(go, timeToKill);
            obstacle.isNeedToRotate = isNeedToRotate;
            if (fill) fill(obstacle);
            return go;
        });
    engine::BuildScope scope;
    // The template is made through its own prefab rather than directly, which is what makes it
    // possible to clone it later with `fill` run afresh.
    engine::GameObject& go = engine::Object::Instantiate(prefab, nullptr);
    // Templates rest out of play: their contents never wake up; clones are switched on.
    go.SetActive(false);
    return *go.GetComponent<Levels::Obstacle>();
}

Levels::Environment& AddScenery(Levels::Way& way, int variants) {
    engine::BuildScope scope;
    // Numbered by the slots already on the route, so the second slot of "Route 0" is "Route
    // 0/Scenery 1" and its third variant "Route 0/Scenery 1/Variant 2".
    const std::string name = way.Name() + "/Scenery " + std::to_string(way._environments.size());
    engine::GameObject& go = engine::GameObject::Create(name, &way.transform());
    auto& slot = go.AddComponent<Levels::Environment>();
    for (int i = 0; i < variants; ++i) {
        engine::GameObject& variant =
            engine::GameObject::Create(name + "/Variant " + std::to_string(i), &go.transform());
        variant.SetActive(false);
        slot._environments.emplace_back(&variant);
    }
    way._environments.emplace_back(&slot);
    return slot;
}

engine::GameObject& AddWindow(const std::string& name) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.SetActive(false);
    return go;
}

Players::Enemy& AddBareEnemy(Levels::Obstacle& obstacle, engine::Vector3 localPosition) {
    engine::BuildScope scope;
    // The number is the list size before this enemy is added, so names count up from "Enemy 0"
    // within each obstacle.
    engine::GameObject& go = engine::GameObject::Create("Enemy " + std::to_string(obstacle._enemies.size()),
                                                        &obstacle.transform());
    go.SetTag(Constants::Tags::ENEMY);
    go.transform().SetLocalPosition(localPosition);
    auto& enemy = go.AddComponent<Players::Enemy>();
    obstacle._enemies.emplace_back(&enemy);
    return enemy;
}

void TwoBareEnemies(Levels::Obstacle& obstacle) {
    AddBareEnemy(obstacle, {-1, 0, 0});
    AddBareEnemy(obstacle, {1, 0, 0});
}

Levels::LevelManager& AddLevelManager(float slowlyTime) {
    engine::BuildScope scope;
    auto& manager = engine::GameObject::Create("LevelManager").AddComponent<Levels::LevelManager>();
    manager._slowlyTime = slowlyTime;
    return manager;
}

Levels::LevelConst& AddLevelConst(float distToTarget, float minDistToRotate, float minDistToMove,
                                  float maxDistToPlayer) {
    engine::BuildScope scope;
    auto& c = engine::GameObject::Create("LevelConst").AddComponent<Levels::LevelConst>();
    c._distToTarget = distToTarget;
    c._minDistToRotate = minDistToRotate;
    c._minDistToMove = minDistToMove;
    c._maxDistToPlayer = maxDistToPlayer;
    return c;
}

Levels::AudioManager& AddAudioManager(bool withSource) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("AudioManager");
    auto& audio = go.AddComponent<Levels::AudioManager>();
    // Without a source the field stays empty, which lets a test cover a silent manager.
    if (withSource) audio._audioSource = &go.AddComponent<engine::AudioSource>();
    return audio;
}

Managers::AmplitudeManager& AddAmplitudeManager(const std::optional<Managers::AnalyticsSetup>& setup) {
    engine::BuildScope scope;
    auto& manager = engine::GameObject::Create("AmplitudeManager").AddComponent<Managers::AmplitudeManager>();
    // An empty setup leaves the manager unconfigured. The default argument in the header is
    // evaluated at each call, so a scene rebuilt after a relaunch picks up the new client.
    manager._analyticsSetup = setup;
    return manager;
}

Levels::LevelGenerator& AddLevelGenerator(const std::vector<Levels::Way*>& ways,
                                          const std::vector<Levels::Obstacle*>& templates,
                                          const std::vector<engine::GameObject*>& windows,
                                          const GeneratorSettings& settings) {
    engine::BuildScope scope;
    auto& generator = engine::GameObject::Create("LevelGenerator").AddComponent<Levels::LevelGenerator>();
    // List order matters: a route's or template's position here is the index by which it is
    // chosen, so callers must pass them in the intended order.
    for (Levels::Way* way : ways) generator._ways.emplace_back(way);
    for (Levels::Obstacle* o : templates) generator._obstaclesPref.emplace_back(o);
    for (engine::GameObject* w : windows) generator._windows.emplace_back(w);
    generator._startLevelCount = settings.startLevelCount;
    generator._percentObstacles = settings.percentObstacles;
    generator._minObstacles = settings.minObstacles;
    generator._maxObstacles = settings.maxObstacles;
    generator._drawnWays = settings.drawnWays;
    generator._drawnObstacles = settings.drawnObstacles;
    return generator;
}

FlowLevel BuildFlowLevel(const FlowLevelOptions& options) {
    // This scope spans those the helpers open, so no Awake runs until the whole level, generator
    // included, has its fields set.
    engine::BuildScope scope;
    FlowLevel level;
    // An empty `fill` falls back to two bare enemies; the same function then serves both placed
    // obstacles and templates.
    const ObstacleFill fill = options.fill ? options.fill : ObstacleFill(&TwoBareEnemies);
    if (options.analytics) level.analytics = &AddAmplitudeManager();
    level.manager = &AddLevelManager(options.slowlyTime);
    level.levelConst = &AddLevelConst();
    if (options.audio) level.audio = &AddAudioManager();

    std::vector<Levels::Way*> ways;
    for (int r = 0; r < options.routes; ++r) {
        // Routes lie 100 apart along x, so their obstacles stay clear of each other: stop 1 of
        // route 3 is at (300, 0, 10).
        Levels::Way& way =
            AddRoute("Route " + std::to_string(r), options.stops, {100.0f * static_cast<float>(r), 0, 0});
        MakeGenerationStops(way, options.generationStops);
        for (int i : options.placedStops) {
            // The range test keeps StopOf's assertion from firing when a listed stop is beyond the
            // route's end.
            if (i >= 0 && i < way.Count()) AddPlacedObstacle(StopOf(way, i), 1.0f, fill);
        }
        for (int s = 0; s < options.scenerySlots; ++s) AddScenery(way, options.sceneryVariants);
        ways.push_back(&way);
        level.routes.emplace_back(&way);
    }
    std::vector<Levels::Obstacle*> templates;
    for (std::size_t t = 0; t < options.templates.size(); ++t) {
        Levels::Obstacle& o =
            AddObstacleTemplate("Obstacle template " + std::to_string(t), options.templates[t], 1.0f, fill);
        templates.push_back(&o);
        level.templates.emplace_back(&o);
    }
    std::vector<engine::GameObject*> windows;
    for (int w = 0; w < options.windows; ++w) {
        engine::GameObject& window = AddWindow("Window " + std::to_string(w));
        windows.push_back(&window);
        level.windows.emplace_back(&window);
    }
    level.generator = &AddLevelGenerator(ways, templates, windows, options.generator);
    return level;
}

}  // namespace GameTest
