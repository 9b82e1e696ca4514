#pragma once
// One stop of a route: where the character runs to, what it looks at, and the obstacle (with its
// enemies) that may hold it there. The camera follows a stop through MoveLook.

#include <span>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Players/ICameraMoveLook.h"

namespace engine {
class Transform;
}

namespace Players {
class Enemy;
}

namespace Levels {

class Obstacle;

class WayPoint : public engine::Component, public Players::ICameraMoveLook {
public:
    // Scene values
    /// The look-at point while the stop holds no obstacle.
    engine::Ref<engine::Transform> _lookAt;
    /// The point the character runs to.
    engine::Ref<engine::Transform> _moveTo;
    /// Placed in the scene (activated when the level is built) or set by the generator.
    engine::Ref<Levels::Obstacle> _obstacle;
    /// Where a generated obstacle is placed.
    engine::Ref<engine::Transform> _generatePoint;
    /// This stop may receive a generated obstacle.
    bool _isGenerate = false;
    /// Obstacles whose template needs rotating are never generated here.
    bool IsUp = false;

    /// The obstacle is set and alive.
    bool IsObstacle() const;
    Levels::Obstacle* Obstacle() const;
    void SetObstacle(Levels::Obstacle* value);
    /// The move-to point.
    engine::Transform* Point() const;
    /// The obstacle's ShotPoint when there is one, else _lookAt.
    engine::Transform* LookAt() const;
    /// The obstacle's MoveLook when there is one, else the player character's (nullptr when
    /// there is no player character).
    engine::Transform* MoveLook() override;
    /// The obstacle's enemy list when there is one, else an empty list: a read-only view (no
    /// copy, as the bot and the camera ask every frame), valid while the obstacle's list is.
    std::span<const engine::Ref<Players::Enemy>> Enemies() const;
    /// The obstacle's IsKillEnemies, else true.
    bool IsKillEnemies() const;
    /// The obstacle's TimeToKill, else 0.
    float TimeToKill() const;
    /// The enemy of this stop nearest to the player character, found on first use and kept
    /// while it lives; dead enemies count. nullptr for a stop without enemies (or no player).
    engine::Transform* NearObject();
    engine::Transform* GeneratePoint() const;
    bool IsGenerateObstacle() const { return _isGenerate; }
    /// Raises the obstacle's alarm; an empty stop does nothing.
    void KillPlayer();

private:
    void SetNearKillObjectToPlayer();

    engine::Ref<engine::Transform> _nearObject;
};

}  // namespace Levels
