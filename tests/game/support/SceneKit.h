#pragma once
// Builders for level scenes in tests: routes and their stops, placed obstacles and obstacle
// templates, scenery, windows and the flow's managers, a few lines per test. Call them inside a
// scene build (GameWorld::LoadLevel's function, or an engine::BuildScope) so that every Awake
// sees the fields the kit sets.
//
// Extension points. The kits of the other pieces live beside this one, each in its own files,
// and plug in here:
//   - enemies (standing, patrolling, covered): EnemyKit.h, AddEnemy(obstacle, localPosition,
//     options) on the Levels::Obstacle& of a placed obstacle or of an ObstacleFill (below);
//   - explosive props: PropKit.h, AddProp(parent, localPosition, options);
//   - the player character, its gun, bullets, the camera, the joystick and scripted input:
//     ShootingKit.h, AddPlayer(FlowLevel&, options) and friends; the joystick goes into
//     LevelManager::_joystick (FlowLevel::manager);
//   - HUD canvas, coin popups and effects: HudKit.h; the screens: the screens' kit.
// An ObstacleFill runs on every build of an obstacle template (the template and each clone the
// generator makes), so enemies added there exist in every generated obstacle.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/Environment.h"
#include "game/Levels/LevelConst.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Managers/AmplitudeManager.h"
#include "tests/game/support/GameWorld.h"

namespace Players {
class Enemy;
}

namespace GameTest {

/// Fills an obstacle as it is built (enemies, props, cover...).
using ObstacleFill = std::function<void(Levels::Obstacle&)>;

// ---- route model ----

/// A route object `name` with `stops` stops along +z from `origin`, `spacing` apart. Stop i is
/// "<name>/Stop i" with children MoveTo (at the stop), LookAt (5 ahead) and GeneratePoint (2 to
/// the side, +x). No stop is a generation stop until asked.
Levels::Way& AddRoute(const std::string& name, int stops, engine::Vector3 origin = {}, float spacing = 10.0f);
/// Stop `index` of `way` (asserts it exists).
Levels::WayPoint& StopOf(Levels::Way& way, int index);
/// Marks the stops of `indices` as generation stops.
void MakeGenerationStops(Levels::Way& way, const std::vector<int>& indices);
/// An obstacle placed in the scene at `stop` (inactive until the generator builds the level),
/// with ShotPoint (1 up) and MoveLook (3 up, 5 back) children; `fill` adds its contents.
Levels::Obstacle& AddPlacedObstacle(Levels::WayPoint& stop, float timeToKill = 1.0f,
                                    const ObstacleFill& fill = {});
/// An inactive obstacle template object built from a template (so the generator can clone it),
/// shaped like a placed obstacle; `fill` runs on every build.
Levels::Obstacle& AddObstacleTemplate(const std::string& name, bool isNeedToRotate = false,
                                      float timeToKill = 1.0f, ObstacleFill fill = {});
/// A scenery slot with `variants` inactive variant objects, added to `way`'s slots.
Levels::Environment& AddScenery(Levels::Way& way, int variants);
/// An inactive window object.
engine::GameObject& AddWindow(const std::string& name);
/// A bare enemy (no body, gun or animator) at `localPosition` under `obstacle`, added to its
/// list: enough for tests of counts, positions and Alive. The full enemies come from the
/// characters' kit.
Players::Enemy& AddBareEnemy(Levels::Obstacle& obstacle, engine::Vector3 localPosition = {});

// ---- managers ----

Levels::LevelManager& AddLevelManager(float slowlyTime = 0.1f);
Levels::LevelConst& AddLevelConst(float distToTarget = 1.0f, float minDistToRotate = 1.0f,
                                  float minDistToMove = 0.1f, float maxDistToPlayer = 2.0f);
/// With an audio source when `withSource`.
Levels::AudioManager& AddAudioManager(bool withSource = true);
/// With the live GameWorld's analytics unless told otherwise (none: not configured).
Managers::AmplitudeManager& AddAmplitudeManager(
    const std::optional<Managers::AnalyticsSetup>& setup = GameWorld::ActiveAnalytics());

struct GeneratorSettings {
    int startLevelCount = 0;
    float percentObstacles = 1.0f;
    int minObstacles = 0;
    int maxObstacles = 100;
    /// The band's lists: routes and templates a new layout is drawn from (empty: the plain rule).
    std::vector<int> drawnWays;
    std::vector<int> drawnObstacles;
};
/// A generator over `ways` and `templates` (plus `windows`), with `settings`.
Levels::LevelGenerator& AddLevelGenerator(const std::vector<Levels::Way*>& ways,
                                          const std::vector<Levels::Obstacle*>& templates,
                                          const std::vector<engine::GameObject*>& windows = {},
                                          const GeneratorSettings& settings = {});

// ---- a whole flow level ----

struct FlowLevelOptions {
    /// Routes in the scene (levels 1 to 20 play routes 0 to 19; later ones draw 6..count-2).
    int routes = 24;
    /// Stops per route.
    int stops = 4;
    /// Stops (by index) that are generation stops on every route.
    std::vector<int> generationStops = {1, 3};
    /// Stops (by index) that hold an obstacle placed in the scene on every route.
    std::vector<int> placedStops = {};
    /// Obstacle templates, by isNeedToRotate.
    std::vector<bool> templates = {false};
    /// Enemies of each placed obstacle and each template build: ObstacleFill to run (default:
    /// two bare enemies, 2 apart).
    ObstacleFill fill;
    /// Scenery slots per route, each with this many variants.
    int scenerySlots = 1;
    int sceneryVariants = 3;
    int windows = 2;
    GeneratorSettings generator;
    float slowlyTime = 0.1f;
    bool audio = true;
    bool analytics = true;
};

/// What BuildFlowLevel made; the references read empty once their scene is unloaded. Assign it
/// from inside the scene function (`level = BuildFlowLevel()`), so a reload refreshes it.
struct FlowLevel {
    engine::Ref<Levels::LevelManager> manager;
    engine::Ref<Levels::LevelConst> levelConst;
    engine::Ref<Levels::AudioManager> audio;
    engine::Ref<Managers::AmplitudeManager> analytics;
    engine::Ref<Levels::LevelGenerator> generator;
    std::vector<engine::Ref<Levels::Way>> routes;
    std::vector<engine::Ref<Levels::Obstacle>> templates;
    std::vector<engine::Ref<engine::GameObject>> windows;
};

/// The managers, routes, templates, scenery and windows of a level scene, in that order, with
/// the generator created last so it finds everything else made.
FlowLevel BuildFlowLevel(const FlowLevelOptions& options = {});

/// Two bare enemies 2 apart: the default fill.
void TwoBareEnemies(Levels::Obstacle& obstacle);

}  // namespace GameTest
