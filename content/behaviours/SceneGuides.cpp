/*
 * Draws guide lines from the level's live state on each OnDrawGizmos call and keeps nothing
 * between calls. It walks the current route, marking stops and outlining the living enemies at
 * each, then draws the aim line and a ray for each active bullet. A missing route skips only the
 * route part, while a missing player ends the drawing before the bullets.
 */
#include "content/behaviours/SceneGuides.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Guides.h"
#include "game/Constants.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"

namespace content {

namespace {

using engine::Color;
using engine::Guides;
using engine::Vector3;

const Color kRoute = Color::FromHex("#2F7BE0");
const Color kHead = Color::FromHex("#FF3B30");
const Color kBody = Color::FromHex("#FF9500");
const Color kAim = Color::FromHex("#FFE14D");
const Color kBullet = Color::FromHex("#FFFFFF");

// Outlines the sphere and box colliders on the enemy and its children, with centres taken from
// local to world space. The tag on each collider's own object picks the head or body colour,
// whatever the shape.
void DrawVolumes(const Players::Enemy& enemy) {
    for (auto* sphere : enemy.gameObject().GetComponentsInChildren<engine::SphereCollider>()) {
        const engine::Transform& t = sphere->transform();
        // Only the X scale is read, so the radius assumes even scaling: 0.5 at scale 2 is drawn as
        // 1.
        const float scale = t.LossyScale().x;
        Guides::DrawWireSphere(t.TransformPoint(sphere->Center()), sphere->Radius() * scale,
                               sphere->gameObject().CompareTag(Constants::HumanBody::HEAD) ? kHead : kBody);
    }
    for (auto* box : enemy.gameObject().GetComponentsInChildren<engine::BoxCollider>()) {
        const engine::Transform& t = box->transform();
        // A box may be stretched differently on each axis, so its size is scaled per axis: 1 x 2 x
        // 1 at scale (0.5, 1, 0.5) becomes 0.5 x 2 x 0.5.
        const Vector3 s = t.LossyScale();
        const Vector3 size = box->Size();
        Guides::DrawWireCube(t.TransformPoint(box->Center()), {size.x * s.x, size.y * s.y, size.z * s.z},
                             box->gameObject().CompareTag(Constants::HumanBody::HEAD) ? kHead : kBody);
    }
}

}  // namespace

void SceneGuides::OnDrawGizmos() {
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    Levels::Way* way = generator ? generator->WayNow() : nullptr;
    if (way) {
        // The last stop that had a point, not simply the previous index, so the route line bridges
        // stops without one. It is null until the first such stop, which therefore gets no line
        // leading to it.
        const engine::Transform* last = nullptr;
        for (int i = 0; i < way->Count(); ++i) {
            const Levels::WayPoint* stop = (*way)[i];
            const engine::Transform* point = stop ? stop->Point() : nullptr;
            // Skipping a stop here also leaves out the enemies it holds.
            if (!point) continue;
            if (last) Guides::DrawLine(last->Position(), point->Position(), kRoute);
            // Stops with an obstacle get a sphere of twice the radius, which tells them from plain
            // ones.
            Guides::DrawWireSphere(point->Position(), stop->IsObstacle() ? 0.5f : 0.25f, kRoute);
            last = point;
            for (const auto& enemy : stop->Enemies())
                if (enemy && enemy->Alive()) DrawVolumes(*enemy);
        }
    }
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) return;
    // The line starts 1.3 above the runner's position, the same height at which RunnerHit places
    // its burst.
    if (engine::Transform* target = player->NearTarget())
        Guides::DrawLine(player->transform().Position() + Vector3{0.0f, 1.3f, 0.0f}, target->Position(),
                         kAim);
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(Constants::Tags::BULLET)) {
        // Bullets that are inactive, themselves or through a parent, get no ray.
        if (!go->ActiveInHierarchy()) continue;
        const engine::Transform& t = go->transform();
        // The ray's length is carried by its direction vector, so the forward direction is
        // multiplied by lookAhead: 30 units unless changed.
        Guides::DrawRay(t.Position(), t.Forward() * lookAhead, kBullet);
    }
}

}  // namespace content
