#include "game/Levels/Obstacle.h"

#include "engine/core/Transform.h"
#include "game/Players/Enemy.h"

namespace Levels {

engine::Transform* Obstacle::ShotPoint() const {
    return _shotPoint.Get();
}

engine::Transform* Obstacle::MoveLook() const {
    return _moveLook.Get();
}

bool Obstacle::IsKillEnemies() const {
    for (const auto& ref : _enemies) {
        if (Players::Enemy* enemy = ref.Get(); enemy && enemy->Alive()) return false;
    }
    return true;
}

void Obstacle::KillPlayer() {
    // Walk a copy, so an alarm that edits the list cannot break the walk.
    const auto enemies = _enemies;
    for (const auto& ref : enemies) {
        if (Players::Enemy* enemy = ref.Get(); enemy && enemy->Alive()) enemy->KillPlayer();
    }
}

}  // namespace Levels
