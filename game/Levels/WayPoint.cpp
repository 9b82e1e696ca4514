/*
 * Answers for one stop by asking its obstacle, and falls back to the stop's own look-at point, the
 * player's view point or a neutral value when there is none. The obstacle reference is checked on
 * each call, so a destroyed obstacle brings the fallbacks back. Only the nearest enemy is
 * remembered between calls.
 */
#include "game/Levels/WayPoint.h"

#include <limits>

#include "engine/core/Transform.h"
#include "game/Levels/Obstacle.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"

namespace Levels {

bool WayPoint::IsObstacle() const {
    return static_cast<bool>(_obstacle);
}

Obstacle* WayPoint::Obstacle() const {
    return _obstacle.Get();
}

void WayPoint::SetObstacle(Levels::Obstacle* value) {
    _obstacle = value;
}

engine::Transform* WayPoint::Point() const {
    return _moveTo.Get();
}

engine::Transform* WayPoint::LookAt() const {
    // The obstacle's answer is final: if it has no shot point the result is nullptr, and _lookAt
    // is not tried.
    if (Levels::Obstacle* o = _obstacle.Get()) return o->ShotPoint();
    return _lookAt.Get();
}

engine::Transform* WayPoint::MoveLook() {
    if (Levels::Obstacle* o = _obstacle.Get()) return o->MoveLook();
    if (Players::Player* player = Players::Player::Instance.Get()) return player->MoveLook();
    return nullptr;
}

std::span<const engine::Ref<Players::Enemy>> WayPoint::Enemies() const {
    if (Levels::Obstacle* o = _obstacle.Get()) return o->Enemies();
    return {};
}

bool WayPoint::IsKillEnemies() const {
    if (Levels::Obstacle* o = _obstacle.Get()) return o->IsKillEnemies();
    return true;
}

float WayPoint::TimeToKill() const {
    if (Levels::Obstacle* o = _obstacle.Get()) return o->TimeToKill();
    return 0.0f;
}

engine::Transform* WayPoint::NearObject() {
    // A found enemy is not measured again as the player moves; while nothing is found, each call
    // searches anew.
    if (!_nearObject) SetNearKillObjectToPlayer();
    return _nearObject.Get();
}

engine::Transform* WayPoint::GeneratePoint() const {
    return _generatePoint.Get();
}

void WayPoint::KillPlayer() {
    if (Levels::Obstacle* o = _obstacle.Get()) o->KillPlayer();
}

void WayPoint::SetNearKillObjectToPlayer() {
    _nearObject.Reset();
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) return;
    const engine::Vector3 from = player->transform().Position();
    // Infinity lets the first existing enemy become the best so far. The strict comparison keeps
    // the earlier one on a tie: distances 7, 4, 4 pick the second.
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : Enemies()) {
        Players::Enemy* enemy = ref.Get();
        if (!enemy) continue;
        float d = engine::Vector3::Distance(enemy->transform().Position(), from);
        if (d < best) {
            best = d;
            _nearObject = &enemy->transform();
        }
    }
}

}  // namespace Levels
