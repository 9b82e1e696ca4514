#pragma once
// What the bot reads from the scene to plan a shot: the live enemies of the player character's
// current stop (where to aim at each, how each moves), the explosive props not yet set off (their
// hit volume and their blast), the player character's target with the near-target distance, the
// bullet and the slow-motion scale. Reading only: nothing here changes the scene.

#include <deque>
#include <map>
#include <vector>

#include "app/autoplay/view/NearTarget.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
namespace Levels::Interaction {
class ExplodingObject;
}
namespace Players {
class Bullet;
class Enemy;
class Player;
}  // namespace Players

namespace app::autoplay {

/// Follows the enemies' positions from frame to frame (in game time) to tell how they move.
class MotionTracker {
public:
    /// Records where every enemy of `enemies` is now, at game time `now`.
    void Observe(const std::vector<Players::Enemy*>& enemies, double now);
    /// Observe with the live enemies of the player character's current stop.
    void ObserveStop(double now);
    /// Game units per game second over the last kWindow game seconds (characters move in
    /// physics steps, so frame to frame they often stand still); zero when unknown.
    engine::Vector3 Velocity(const Players::Enemy& enemy) const;
    void Clear() { m_tracks.clear(); }

    /// Game seconds of observations a velocity is taken over.
    static constexpr double kWindow = 0.12;

private:
    struct Sample {
        engine::Vector3 position;
        double time = 0;
    };
    struct Track {
        std::deque<Sample> samples;
        engine::Vector3 velocity;
    };
    std::map<const Players::Enemy*, Track> m_tracks;
};

struct EnemyView {
    engine::Ref<Players::Enemy> enemy;
    /// Where to aim: the middle of its largest "Body" volume, and of its "Head" volume.
    engine::Vector3 body;
    engine::Vector3 head;
    bool hasHead = false;
    /// Rough radius of the body volume (for margins).
    float bodyRadius = 0.3f;
    engine::Vector3 position;
    engine::Vector3 velocity;
    /// The patrol ahead: the points it walks to next, in order, and its speed.
    std::vector<engine::Vector3> route;
    float speed = 0.0f;
    bool Moving() const { return speed > 0.05f; }
    /// Where it will have moved in `seconds` of game time, relative to now.
    engine::Vector3 Offset(float seconds) const;
};

struct PropView {
    engine::Ref<Levels::Interaction::ExplodingObject> prop;
    /// The hit volume's middle and rough radius.
    engine::Vector3 volume;
    float volumeRadius = 0.3f;
    /// The blast: the middle and radius of its trigger.
    engine::Vector3 blastCenter;
    float blastRadius = 0.0f;
};

struct StopSurvey {
    int stop = -1;
    std::vector<EnemyView> enemies;
    std::vector<PropView> props;
    NearTarget near;
    float slowScale = 0.1f;
    float bulletRadius = 0.1f;
    engine::Ref<Players::Bullet> bullet;
    engine::Vector3 playerPosition;
    /// Live enemies on the whole route (the last of the level slows time when it dies).
    int levelEnemiesAlive = 0;

    /// The survey of the player character's current stop; `stop` is -1 without a level to play.
    static StopSurvey Take(const MotionTracker& motion);
    /// Only how the live enemies of the current stop stand and move (enemy, position, velocity,
    /// speed, route; no aim points): what Take finds for them, for a check made every frame.
    static std::vector<EnemyView> Walkers(const MotionTracker& motion);
    /// Index in `enemies` of `enemy`, or -1.
    int IndexOf(const Players::Enemy* enemy) const;
    int PropIndexOf(const Levels::Interaction::ExplodingObject* prop) const;
};

/// The live enemies of the player character's current stop, in the obstacle's order.
std::vector<Players::Enemy*> StopEnemies();
/// Where each of StopEnemies() stands now.
std::vector<engine::Vector3> StopEnemyPositions();
/// `enemy` is down now: dead, or gone from the scene.
bool IsDown(const engine::Ref<Players::Enemy>& enemy);
/// `prop` is spent now: set off, switched off or gone.
bool IsSetOff(const engine::Ref<Levels::Interaction::ExplodingObject>& prop);

}  // namespace app::autoplay
