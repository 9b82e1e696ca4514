#pragma once
// The characters on the humanoid rig: the player character (blue, white details, a visible gun)
// and the enemies (dark suits, red accents and a red head band), with their guns, bullets,
// animators and, for enemies, the ragdoll parts tagged "Head" and "Body" that carry the hit
// volumes.

#include <vector>

#include "content/data/ContentData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Levels {
class Obstacle;
}
namespace Players {
class Bullet;
class Enemy;
class Player;
}  // namespace Players
class SliderController;

namespace content {

struct PlayerParts {
    engine::Ref<Players::Player> player;
    engine::Ref<engine::Transform> root;
};

class Characters {
public:
    /// The bullet template of the level (the player's bullet, inactive, at the scene root): tag
    /// "Bullet", a small trigger on a swept kinematic body, a glowing slug with a spinning wind
    /// ring and a short trail. `hitEffect` is the (inactive) spray cloned where it leaves a body.
    static Players::Bullet& BulletTemplate(const Tuning& tuning, engine::GameObject& hitEffect);
    /// The player character at the scene root (placed at its route's start later), its gun
    /// taking bullets from the level generator, its progress-bar variants `bars`.
    static PlayerParts Player(const Tuning& tuning, const std::vector<SliderController*>& bars);
    /// An enemy of `obstacle` built from `def` (index `index` in the obstacle), added to the
    /// obstacle's list. Its patrol and cover points are children of the obstacle, its resting
    /// bullet too.
    static Players::Enemy& Enemy(Levels::Obstacle& obstacle, const EnemyDef& def, int index,
                                 const Tuning& tuning);
};

}  // namespace content
