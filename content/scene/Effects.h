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
    /// A short forward burst at the muzzle; played by the gun. A `scale` above 1 adds a bright
    /// star that reads from afar (the enemies' guns, seen from the runner).
    static engine::ParticleSystem& MuzzleFlash(engine::Transform& parent, engine::Vector3 local,
                                               float scale = 1.0f);
    /// The blast of a barrel: flash, fireball, smoke and debris, all playing when the returned
    /// (inactive) object is switched on. `radius` is the blast's reach.
    static engine::GameObject& Blast(engine::Transform& parent, float radius);
    /// The spray where a bullet leaves a body; the template is kept inactive and cloned.
    static engine::ParticleSystem& Hit(engine::Transform* parent);
    /// The unbroken trail behind a flying bullet: warm orange for the player's, red for the
    /// enemies' tracers.
    static engine::ParticleSystem& Trail(engine::Transform& parent, bool player);
    /// A glow of `size` units riding on a bullet.
    static engine::ParticleSystem& Halo(engine::Transform& parent, engine::Color color, float size);
    /// Sparks, a flash and drops thrown all round; inactive until played (a kill, the runner hit).
    static engine::ParticleSystem& Impact(engine::Transform& parent, engine::Color color, float scale);
    /// Streaks rushing past the edges of the view; played during the slow motion.
    static engine::ParticleSystem& SpeedLines(engine::Transform& camera);
    /// A burst of confetti in three colours `distance` ahead of the camera, at a screen side.
    static engine::ParticleSystem& Confetti(engine::Transform& camera, engine::Vector3 local, int palette);
};

}  // namespace content
