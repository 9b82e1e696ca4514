#pragma once
// Enemies for test scenes: a full character (body with the humanoid rig and its animator, a gun
// with its own resting bullet, an outline, and ragdoll parts on the hips, spine and head that
// carry the hit volumes), standing, patrolling or covered, a few lines per test. Call inside a
// scene build, usually from an ObstacleFill (SceneKit.h).
//
// The main physics body sits on the enemy's root: dynamic, rotation frozen, no gravity and no
// solid shape (the blast pushes it; the scenes have no ground). The ragdoll parts are solid
// colliders on kinematic bodies jointed together, each with a Target of the enemy, tagged "Body"
// (hips, spine) or "Head" (head); the enemy's death turns them dynamic. An enemy gets either
// ragdoll parts or a trigger of its own (a sphere at its root, for contacts with the enemy
// itself), never both: a trigger around its own parts would report contacts with them.

#include <string>
#include <vector>

#include "engine/anim/HumanoidClipLengths.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider;
class Outline;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Levels {
class Obstacle;
}

namespace Players {
class Body;
class Bullet;
class Enemy;
class Gun;
class Player;
}  // namespace Players

class Target;

namespace GameTest {

struct EnemyOptions {
    /// Patrol points, local to the obstacle; two or more make it patrol.
    std::vector<engine::Vector3> walkPoints;
    /// Covered: steps out to `point` and back to `point2` (local to the obstacle).
    bool covered = false;
    engine::Vector3 point{0, 0, -2};
    engine::Vector3 point2{0, 0, 0};
    int headBonus = 5;
    int bodyBonus = 2;
    /// Walk speed, units per game second.
    float speed = 2.0f;
    /// Ragdoll parts with hit volumes (see above); false gives the enemy a trigger of its own.
    bool ragdoll = true;
    /// Radius of the enemy's own trigger when it has no ragdoll.
    float triggerRadius = 0.5f;
    /// Clip lengths of its animator.
    engine::HumanoidClipLengths clips;
    /// Seconds from the gun's Fire to its muzzle flash.
    float timeToFire = 0.0f;
};

/// The pieces of an enemy built by AddEnemy.
struct EnemyParts {
    engine::Ref<Players::Enemy> enemy;
    engine::Ref<Players::Body> body;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Outline> outline;
    engine::Ref<Players::Gun> gun;
    engine::Ref<Players::Bullet> bullet;
    /// The main physics body, on the root.
    engine::Ref<engine::Rigidbody> rigidbody;
    /// Ragdoll hit volumes (empty without ragdoll).
    engine::Ref<Target> head;
    engine::Ref<Target> hips;
    engine::Ref<Target> spine;
    /// The enemy's own trigger (without ragdoll).
    engine::Ref<engine::Collider> trigger;
};

/// An enemy at `localPosition` under `obstacle`, facing -z (toward a route running along +z),
/// added to the obstacle's list.
EnemyParts AddEnemy(Levels::Obstacle& obstacle, engine::Vector3 localPosition,
                    const EnemyOptions& options = {});
/// The parts of an enemy built by AddEnemy (found again from the enemy, e.g. after the obstacle's
/// fill ran inside the scene function).
EnemyParts PartsOf(Players::Enemy& enemy);

/// A bullet object (tag "Bullet", small trigger sphere on a continuous kinematic body), inactive,
/// at the scene root: the player's (IsPlayer and steering on) or an enemy's.
Players::Bullet& AddBullet(const std::string& name, bool isPlayer);

/// A stand-in player character for enemy tests: a Player with no body, gun or route of its own
/// beyond what the level gives, at `position`, tagged "Player". It waits on the start screen, so
/// it never runs.
Players::Player& AddStandInPlayer(engine::Vector3 position);

}  // namespace GameTest
