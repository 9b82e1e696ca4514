/*
 * Asks the level generator for its route, shows only that route's scenery, then derives a spawn
 * point from the route's first stop and places player, start view and camera around it. With no
 * route chosen it logs an error and moves nothing.
 */
#include "content/behaviours/ActiveRoute.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"

namespace content {

void ActiveRoute::Awake() {
    Levels::Way* played = nullptr;
    if (Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get())
        played = generator->WayNow();
    if (!played)
        engine::Log::Error("ActiveRoute: the level generator chose no route; every route stays shown");
    for (std::size_t i = 0; i < ways.size(); ++i) {
        const bool mine = played && ways[i].Get() == played;
        if (mine) m_played = static_cast<int>(i);
        // `decor` may be shorter than `ways` or hold empty entries; those are skipped.
        if (i < decor.size() && decor[i] && played) decor[i]->SetActive(mine);
    }
    if (!played) return;

    // The spawn: a few steps before the first stop, facing along the route.
    const engine::Transform& route = played->transform();
    engine::Vector3 forward = route.Forward();
    engine::Vector3 first = route.Position();
    if (played->Count() > 0) {
        if (Levels::WayPoint* stop = (*played)[0]) {
            if (engine::Transform* point = stop->Point()) first = point->Position();
        }
    }
    // With the first stop at z = 10, forward +z and runIn 5, the spawn is z = 5; a startAt of (0,
    // 3, -4) then puts the view at (0, 3, 1).
    const engine::Vector3 spawn = first - forward * runIn;
    const engine::Quaternion facing = engine::Quaternion::LookRotation(forward);
    if (player) {
        player->SetPosition(spawn);
        player->SetRotation(facing);
    }
    const engine::Vector3 viewAt = spawn + facing * startAt;
    const engine::Vector3 lookAt = spawn + facing * startLookAt;
    const engine::Quaternion view = engine::Quaternion::LookRotation((lookAt - viewAt).Normalized());
    for (const auto& t : {startView, camera}) {
        if (!t) continue;
        t->SetPosition(viewAt);
        t->SetRotation(view);
    }
}

}  // namespace content
