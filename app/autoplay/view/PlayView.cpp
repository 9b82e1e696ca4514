/*
 * Copies what the bot needs from the live level, runner and bullet into plain values, so a view
 * shows one moment and does not follow later changes. Missing objects give an empty optional or a
 * view with its defaults.
 */
#include "app/autoplay/view/PlayView.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Player.h"

namespace app::autoplay {

std::optional<int> LevelView::Number() {
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    if (!generator) return std::nullopt;
    return generator->Level();
}

std::optional<LevelView> LevelView::Take() {
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    if (!generator) return std::nullopt;
    LevelView r;
    r.level = generator->Level();
    // Without a way the stop and enemy counts keep their defaults, but props and layout are still
    // filled in.
    if (Levels::Way* way = generator->WayNow()) {
        for (const auto& point : *way) {
            if (!point || !point->IsObstacle()) continue;
            ++r.stops;
            for (const auto& e : point->Enemies()) {
                // Empty entries in the list are not counted.
                if (e) ++r.enemies;
            }
        }
    }
    r.props = int(engine::Engine::Current().FindObjectsOfType<Levels::Interaction::ExplodingObject>().size());
    r.layout = generator->Ids().ToJson();
    return r;
}

RunnerView RunnerView::Take(float near) {
    RunnerView v;
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) return v;
    v.present = true;
    v.stop = player->_pointId;
    Levels::WayPoint* stop = player->CurrentStop();
    v.onRoute = stop != nullptr;
    engine::Transform* point = stop ? stop->Point() : nullptr;
    // A stop without a point, or one that is no obstacle, leaves atObstacle at its default while
    // onRoute is already set.
    if (!point || !stop->IsObstacle()) return v;
    engine::Vector3 gap = player->transform().Position() - point->Position();
    // Height is ignored: a gap of (0.3, 2, 0.4) counts as 0.5.
    gap.y = 0.0f;
    v.atObstacle = gap.Magnitude() <= near;
    return v;
}

BulletView BulletView::Take() {
    BulletView v;
    Players::Player* player = Players::Player::Instance.Get();
    Players::Bullet* bullet = player ? player->Bullet() : nullptr;
    if (!bullet) return v;
    // A borrowed pointer, good for as long as the bullet's object exists.
    v.object = &bullet->gameObject();
    v.active = bullet->gameObject().ActiveInHierarchy();
    v.steered = bullet->_playerBullet;
    v.position = bullet->transform().Position();
    v.rotation = bullet->transform().Rotation();
    v.forward = bullet->transform().Forward();
    return v;
}

}  // namespace app::autoplay
