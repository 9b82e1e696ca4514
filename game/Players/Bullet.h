#pragma once
// The projectile of every gun. Released, it flies straight ahead at 20 units per game second; the
// player's bullet is steered by the finger while the time scale is at most 0.3. Every bullet
// watches its distance to the player character's current target and raises OnBulletNearTarget
// when it gets close or starts moving away; it passes through enemies, their hit volumes and
// explosive props and stops at anything else. 1.45 game seconds after its near-target event (or
// an impact) it reports the end of its flight through OnBulletShot and deactivates itself, ready
// for the next shot. It outlines the enemies it is heading for.

#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/physics/RaycastHit.h"
#include "game/Players/BulletSteering.h"
#include "game/Players/ICameraMoveLook.h"

namespace engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

class Target;

namespace Players {

class Enemy;

class Bullet : public engine::Component, public ICameraMoveLook {
public:
    /// Flight speed in units per game second, set on every start and enable.
    static constexpr float kSpeed = 20.0f;
    /// Steering and finger sampling work only at or below this time scale (see BulletSteering).
    static constexpr float kSteerTimeScale = BulletSteering::kSteerTimeScale;
    /// Degrees of turn per pixel of finger movement per game second.
    static constexpr float kTurnPerPixel = BulletSteering::kTurnPerPixel;
    /// Rate at which a still finger draws the turn toward zero, per game second.
    static constexpr float kTurnDecay = BulletSteering::kTurnDecay;
    /// Game seconds from the near-target event or an impact to the end of the flight.
    static constexpr float kFinishDelay = 1.45f;

    /// Raised once when the bullet is put away, then emptied (the gun's shooter subscribes).
    engine::Event<> OnBulletShot;
    /// Raised on every frame the near-target condition holds; subscribers take themselves off.
    engine::Event<> OnBulletNearTarget;

    // Scene values
    /// The camera's follow point, a child of the bullet.
    engine::Ref<engine::Transform> _moveLook;
    /// A decorative child spun about its local forward axis.
    engine::Ref<engine::Transform> _wind;
    /// Spin of _wind in degrees per game second.
    float _speedRotationWind = 0.0f;
    /// Steering switch, copied into the flight's steering flag on every enable.
    bool _playerBullet = false;
    /// Length of the look-ahead ray; 0 or less switches the look-ahead off.
    float _maxDistance = 0.0f;
    /// The player's bullet: only it kills enemies and leaves the hit effect when leaving a head.
    bool IsPlayer = false;
    /// Cloned where the bullet comes out of a body.
    engine::Ref<engine::ParticleSystem> _HitEffect;

    /// _moveLook; nullptr when unset.
    engine::Transform* MoveLook() override;
    /// Distance from the bullet to the player character's current target; +infinity when there
    /// is no player character or no target.
    float DistToTarget();

    /// Collects the mesh renderers of the bullet and its active descendants.
    void Awake() override;
    /// Sets the flight speed to kSpeed.
    void Start() override;
    /// A new flight: renderers on, steering from _playerBullet, one more UnActiveRotate
    /// subscription, margin +infinity, speed kSpeed.
    void OnEnable() override;
    /// Un-highlights every enemy the bullet outlined.
    void OnDisable() override;
    /// Move, steer, sample the finger, near-target test, look-ahead, spin, in that order.
    void Update() override;
    /// Enemies, hit volumes and explosive props (kBulletFliesThrough) are passed through;
    /// anything else stops the bullet, hides it and starts the finish routine.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Leaving a body (or, for the player's bullet, a head) past its middle as seen from the
    /// player character leaves a hit effect at the exit point, parented to that volume.
    void OnTriggerExit(engine::Collider& other) override;

private:
    void SwichPlayer();
    void Rotation();
    void CheckToNearTarget();
    void CheckTargetHit();
    void UnHighlight(const std::vector<Target*>& targetHits);
    void UnActiveRotate();
    void StopMoved();
    engine::Routine waitTime();
    void EmitShot(const char* event) const;

    float _speed = kSpeed;
    std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;
    bool _rotate = false;
    float _bulletTargetDist = std::numeric_limits<float>::infinity();
    std::vector<engine::Ref<Target>> _targetHits;
    // The finger samples and the turn this flight carries from frame to frame.
    BulletSteering _steering;
    // One "near_target" trace line a flight, although the event is raised every frame it holds.
    bool m_nearTraced = false;
    bool m_warnedNoLevelConst = false;
    // Scratch of the look-ahead, which runs every frame of a flight: kept for their room.
    std::vector<engine::RaycastHit> m_rayHits;
    std::vector<Target*> m_targets;
    std::vector<engine::Ref<Target>> m_dropped;
    std::vector<Enemy*> m_outlined;
};

}  // namespace Players
