#pragma once
// An obstacle at a stop: its enemies, the point the player's gun aims at, the camera's view point
// and how long the verdict on the stop waits after a shot.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace Players {
class Enemy;
}

namespace Levels {

class Obstacle : public engine::Component {
public:
    // Scene values
    std::vector<engine::Ref<Players::Enemy>> _enemies;
    /// Where the player character's gun aims at this stop.
    engine::Ref<engine::Transform> _shotPoint;
    /// What the camera follows while the character stands at this stop.
    engine::Ref<engine::Transform> _moveLook;
    /// Seconds of game time the verdict on the stop waits after a shot.
    float _timeToKill = 0.0f;
    /// When generated, the obstacle faces its stop; never generated at stops with IsUp set.
    bool isNeedToRotate = false;

    const std::vector<engine::Ref<Players::Enemy>>& Enemies() const { return _enemies; }
    engine::Transform* ShotPoint() const;
    engine::Transform* MoveLook() const;
    float TimeToKill() const { return _timeToKill; }
    /// No enemy of the list is alive (true for an empty list; destroyed enemies count as dead).
    bool IsKillEnemies() const;
    /// Raises the alarm of every live enemy, in list order.
    void KillPlayer();
};

}  // namespace Levels
