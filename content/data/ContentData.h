#pragma once
// The designers' level data as plain values: every route with its stops, the obstacle templates,
// the scenery sets, and every tuned number of the scene. ContentLoader fills it from
// content/levels.json and checks it; the scene builders read it and never change it.
//
// Coordinates: a route's frame has its origin at the route start, +z the running direction and
// y up. An obstacle's frame has its origin at the stop's obstacle point and +z pointing back at
// the stop, so an enemy at yaw 0 faces the player character and "behind" is -z.

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/HumanoidClipLengths.h"
#include "engine/core/Math.h"

namespace content {

// ---- tuning ----

struct LevelConstValues {
    float distToTarget = 1.2f;
    float minDistToRotate = 5.0f;
    float minDistToMove = 0.05f;
    float maxDistToPlayer = 2.0f;
};

struct PlayerValues {
    float speed = 6.0f;
    engine::HumanoidClipLengths clips;
};

struct EnemyValues {
    /// Default walk speed of an enemy (units per game second).
    float speed = 1.5f;
    int headBonus = 30;
    int bodyBonus = 10;
    /// Delay of an enemy's gun between the call of Fire and its muzzle flash.
    float timeToFire = 0.2f;
    engine::HumanoidClipLengths clips;
};

struct CameraValues {
    float speed = 5.0f;
    float speedRotation = 5.0f;
    float fieldOfView = 60.0f;
    /// The start view, in the frame of the player character's spawn point (at the route's
    /// start, facing along it): where the camera sits before the level starts and what it looks at.
    engine::Vector3 startAt{2.5f, 3.2f, -7.0f};
    engine::Vector3 startLookAt{0.0f, 1.2f, 2.0f};
    /// The view that follows the running character, in the character's frame.
    engine::Vector3 followAt{0.6f, 2.9f, -4.6f};
    engine::Vector3 followLookAt{0.0f, 1.2f, 4.0f};
    /// The over-the-shoulder view while aiming, in the gun's frame; it looks along the gun.
    engine::Vector3 aimAt{0.35f, 0.45f, -1.9f};
};

struct BulletValues {
    float maxDistance = 30.0f;
    float speedRotationWind = 720.0f;
};

/// The replay of a level's deciding shot before the win screen.
struct KillCamValues {
    bool enabled = true;
    /// Real seconds the replay lasts at most (a tap ends it sooner). With the beat it stays
    /// within the time play already takes from the last kill to the win screen (2.1 s at least
    /// over levels 1 to 60).
    float seconds = 1.85f;
    /// Game seconds replayed before and after the last kill.
    float before = 0.3f;
    float after = 0.45f;
    /// Real seconds of the live view between the last kill and the replay.
    float beat = 0.15f;
};

struct ExplosionValues {
    float strong = 600.0f;
    float timeToUnActive = 1.5f;
    float blastRadius = 3.2f;
};

/// The generator's scene values for a band of levels: from `first` to `last`, and within it
/// every `every`-th level (the last of each run of `every`), so a band of every 4th level makes a
/// harder level after three easier ones. Values the file leaves out are the generator's own.
struct GeneratorBand {
    int first = 1;
    int last = 2147483647;
    int every = 1;
    float percentObstacles = 0.7f;
    int minObstacles = 0;
    int maxObstacles = 3;
    /// The routes later levels draw from (indices into ContentData::routes); empty: every route
    /// from the seventh to the second last, as without bands.
    std::vector<int> routes;
    /// The obstacle templates it draws from (indices into ContentData::obstacles); empty: all.
    std::vector<int> obstacles;

    bool Covers(int level) const {
        return level >= first && level <= last && (level - first) % every == every - 1;
    }
};

struct GeneratorValues {
    int startLevelCount = 20;
    float percentObstacles = 0.7f;
    int minObstacles = 0;
    int maxObstacles = 3;
    /// Per band of levels, the first that covers a level wins; a level no band covers takes the
    /// values above.
    std::vector<GeneratorBand> bands;

    /// The values for `level`.
    GeneratorBand For(int level) const {
        for (const GeneratorBand& b : bands) {
            if (b.Covers(level)) return b;
        }
        GeneratorBand plain;
        plain.percentObstacles = percentObstacles;
        plain.minObstacles = minObstacles;
        plain.maxObstacles = maxObstacles;
        return plain;
    }
};

struct BonusValues {
    float addPosUp = 120.0f;
    float timeToAddPos = 0.8f;
};

struct JoystickValues {
    float handleRange = 1.0f;
    float deadZone = 0.0f;
    /// "Both", "Horizontal" or "Vertical".
    std::string axisOptions = "Both";
    bool snapX = false;
    bool snapY = false;
    float moveThreshold = 1.0f;
};

struct TutorialValues {
    /// Seconds of one leg of the tutorial arrows.
    float arrowTime = 0.8f;
};

struct Tuning {
    float slowlyTime = 0.1f;
    LevelConstValues levelConst;
    PlayerValues player;
    EnemyValues enemy;
    /// The player's gun delay.
    float gunTimeToFire = 0.1f;
    CameraValues camera;
    BulletValues bullet;
    ExplosionValues explosion;
    GeneratorValues generator;
    float minutesToInterstitial = 1.0f;
    BonusValues bonus;
    float confettiTimeToNext = 0.6f;
    JoystickValues joystick;
    TutorialValues tutorial;
    KillCamValues killCam;
};

// ---- obstacles ----

struct EnemyDef {
    engine::Vector3 at;
    /// Degrees about y; 0 faces the player character.
    float yaw = 0.0f;
    /// Patrol points; two or more make the enemy patrol.
    std::vector<engine::Vector3> walk;
    /// Covered: steps out to coverPoint and back to coverPoint2 when the stop raises the alarm.
    bool covered = false;
    engine::Vector3 coverPoint;
    engine::Vector3 coverPoint2;
    int headBonus = 30;
    int bodyBonus = 10;
    float speed = 1.5f;
};

enum class PropKind { Barrel };

struct PropDef {
    PropKind kind = PropKind::Barrel;
    engine::Vector3 at;
    float strong = 600.0f;
    float timeToUnActive = 1.5f;
    float blastRadius = 3.2f;
};

/// Solid pieces of an obstacle (or a route) that stop bullets and hide enemies.
enum class CoverKind { Crate, Block, Car, Wall, Balcony };

struct CoverDef {
    CoverKind kind = CoverKind::Crate;
    engine::Vector3 at;
    /// Width (x), height (y), depth (z) of the piece's bounds.
    engine::Vector3 size{1.0f, 1.0f, 1.0f};
    float yaw = 0.0f;
};

/// How one bullet clears the obstacle.
enum class ClearKind {
    /// Fired at the shot point and flying straight, the bullet passes through every enemy.
    Line,
    /// Fired at the shot point, the bullet reaches a prop whose blast (or chain of blasts)
    /// reaches every enemy.
    Prop,
    /// The bullet has to be steered by the finger through the path points, in order.
    Steer,
};

/// One point a bullet is steered through: a fixed point of the obstacle's frame, or an enemy's
/// chest as it stands (or walks) at that moment.
struct PathPoint {
    std::optional<engine::Vector3> point;
    int enemy = -1;
};

struct ClearDef {
    ClearKind kind = ClearKind::Line;
    std::vector<PathPoint> path;
    /// For people reading the file: the plan in words.
    std::string note;
};

struct ObstacleDef {
    std::string name;
    bool isNeedToRotate = false;
    float timeToKill = 1.0f;
    engine::Vector3 shotPoint;
    /// The camera's view of the stop while the shot is judged.
    engine::Vector3 viewAt;
    engine::Vector3 viewLookAt;
    std::vector<EnemyDef> enemies;
    std::vector<PropDef> props;
    std::vector<CoverDef> cover;
    ClearDef clear;
};

// ---- scenery ----

enum class SceneryKind { Building, Kiosk, Trees, Tank };

/// One variant of a scenery slot. Its front faces the route and sits on the slot's line.
struct SceneryVariantDef {
    SceneryKind kind = SceneryKind::Building;
    /// Width along the route, height, depth away from it.
    engine::Vector3 size{8.0f, 10.0f, 8.0f};
    /// Index into the palette of walls.
    int color = 0;
    /// Roof dressing: "none", "rim", "tank", "antenna", "sign".
    std::string roof = "rim";
    /// How far below the route's floor the piece starts (rooftop routes look down on streets).
    float base = 0.0f;
};

/// A named set of variants routes place in their slots.
struct ScenerySetDef {
    std::string name;
    std::vector<SceneryVariantDef> variants;
};

enum class Side { Left, Right };

struct ScenerySlotDef {
    int set = 0;  ///< index into ContentData::scenerySets
    Side side = Side::Left;
    float z = 0.0f;
};

struct WindowDef {
    Side side = Side::Left;
    float z = 0.0f;
    float y = 2.2f;
};

// ---- routes ----

struct StopDef {
    /// Where the character runs to (route frame, y = 0).
    engine::Vector3 at;
    /// Where it looks while the stop holds no obstacle.
    engine::Vector3 lookAt;
    /// Where an obstacle (placed or generated) stands; y is the height of a raised spot (a dock,
    /// a ledge), whose platform the route's decor provides.
    engine::Vector3 obstacleAt;
    bool generate = false;
    bool isUp = false;
    /// A placed obstacle: index into ContentData::obstacles.
    std::optional<int> obstacle;
};

enum class Theme { Street, Rooftop };

struct RouteDef {
    std::string name;
    Theme theme = Theme::Street;
    std::vector<StopDef> stops;
    std::vector<ScenerySlotDef> scenery;
    std::vector<WindowDef> windows;
    /// Fixed cover and dressing of the route itself (route frame).
    std::vector<CoverDef> decor;
    /// Half the width of the running floor (road and pavements, or the roof).
    float halfWidth = 7.0f;
    /// Length of the floor past the last stop.
    float length = 0.0f;
};

struct ContentData {
    /// The file it was read from (for messages).
    std::string source;
    Tuning tuning;
    /// Wall colours of buildings, by index.
    std::vector<engine::Color> wallColors;
    std::vector<ObstacleDef> obstacles;
    std::vector<ScenerySetDef> scenerySets;
    std::vector<RouteDef> routes;

    /// Index of the obstacle template `name`, or -1.
    int FindObstacle(const std::string& name) const;
    /// The most stops with enemies a level on route `route` can have: its placed obstacles with
    /// enemies plus the generation stops the generator may fill.
    int MaxEnemyStops(int route) const;
    /// The most over every route: the number of progress-bar variants the scene needs.
    int MaxEnemyStops() const;
};

}  // namespace content
