#pragma once
// The particle effects of the level: muzzle flashes, the blast of a barrel, the hit of a bullet
// leaving a body, the bullet's trail, the speed lines of the slow motion and the win confetti.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
}

namespace content {

class Effects {
public:
    /// A short forward burst at the muzzle; played by the gun.
    static engine::ParticleSystem& MuzzleFlash(engine::Transform& parent, engine::Vector3 local);
    /// The blast of a barrel: flash, fireball, smoke and debris, all playing when the returned
    /// (inactive) object is switched on. `radius` is the blast's reach.
    static engine::GameObject& Blast(engine::Transform& parent, float radius);
    /// The spray where a bullet leaves a body; the template is kept inactive and cloned.
    static engine::ParticleSystem& Hit(engine::Transform* parent);
    /// A short glowing trail left behind a flying bullet.
    static engine::ParticleSystem& Trail(engine::Transform& parent);
    /// Streaks rushing past the edges of the view; played during the slow motion.
    static engine::ParticleSystem& SpeedLines(engine::Transform& camera);
    /// A burst of confetti in three colours `distance` ahead of the camera, at a screen side.
    static engine::ParticleSystem& Confetti(engine::Transform& camera, engine::Vector3 local, int palette);
};

}  // namespace content
