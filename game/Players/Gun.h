#pragma once
// The weapon on a character's body, the player's and every enemy's. It owns one bullet that it
// reuses for every shot: a shot puts the bullet at the muzzle facing the aim, wires the shooter's
// callbacks to the bullet's events, and releases it after _timeToFire plus 0.3 game seconds, with
// the muzzle flash in between. The camera rides on it while the player aims.

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Players/ICameraMoveLook.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Players {

class Bullet;

class Gun : public engine::Component, public ICameraMoveLook {
public:
    /// Game seconds between the muzzle flash and the release of the bullet.
    static constexpr float kFlashToRelease = 0.3f;

    // Scene values
    /// The gun's bullet; when the scene gives none, a clone of the level's template is taken on
    /// first use (and again if this one is destroyed).
    engine::Ref<Players::Bullet> _bullet;
    /// The muzzle: where the bullet starts.
    engine::Ref<engine::Transform> _firePoint;
    /// The camera's follow point while aiming.
    engine::Ref<engine::Transform> _moveLook;
    /// Game seconds from Fire to the muzzle flash.
    float _timeToFire = 0.0f;
    /// The muzzle flash.
    engine::Ref<engine::ParticleSystem> _fire;

    /// A shot: remembers `onBulletNearTarget` and subscribes it to the bullet's near-target event,
    /// puts the bullet at the muzzle facing `lookAt`, subscribes `shot` to the bullet's end of
    /// flight, and after _timeToFire game seconds (a delayed action of the level manager, never
    /// inside this call) flashes and, 0.3 s later, activates the bullet and calls `fire`. Any of
    /// the actions may be empty; an inactive gun at flash time never releases the bullet.
    void Fire(engine::Action fire, engine::Action shot, engine::Action onBulletNearTarget,
              engine::Transform* lookAt);
    /// Takes the remembered near-target callback off the bullet (one subscription) and forgets
    /// it; a second call changes nothing.
    void RemoveOnBulletNearTarget();
    /// Turns the gun's own transform to face `look` (world up); nullptr does nothing.
    void LookAt(engine::Transform* look);
    /// _moveLook; nullptr when unset.
    engine::Transform* MoveLook() override;
    /// The gun's bullet, cloned from the level's template when the scene gave none or it was
    /// destroyed; nullptr (logged) when there is no level generator to clone from.
    Players::Bullet* Bullet();

private:
    /// The muzzle flash, then FireWait on this gun.
    void Fire(engine::Action fire);
    /// 0.3 s, then activates the bullet and calls `fire`.
    engine::Routine FireWait(engine::Action fire);

    engine::Action _onBulletNearTarget;
};

}  // namespace Players
