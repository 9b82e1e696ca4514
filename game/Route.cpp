/*
 * Samples a cubic curve from four control points, dropping their depth, and draws wire spheres
 * along it plus the two handle lines.
 */
#include "game/Route.h"

#include "engine/core/Transform.h"
#include "engine/render/Guides.h"
#include "game/ObjectMovement/BezierFollow.h"

namespace {

constexpr float kStep = 0.05f;
constexpr float kSphereRadius = 5.0f;

engine::Vector3 AtZeroDepth(engine::Vector2 p) {
    return {p.x, p.y, 0.0f};
}

}  // namespace

void Route::OnDrawGizmos() {
    engine::Vector2 p[4];
    for (std::size_t i = 0; i < _controlPoints.size(); ++i) {
        engine::Transform* t = _controlPoints[i].Get();
        // One lost point ends the whole draw. All four are read before the first sphere is drawn,
        // so a partial curve with leftover coordinates never appears.
        if (!t) return;
        p[i] = {t->Position().x, t->Position().y};
    }
    // t accumulates in single precision: twenty additions of 0.05 pass 1, so t = 1 is not drawn.
    for (float t = 0.0f; t <= 1.0f; t += kStep) {
        gizmosPosition = ObjectMovement::BezierFollow::Point(p[0], p[1], p[2], p[3], t);
        engine::Guides::DrawWireSphere(AtZeroDepth(gizmosPosition), kSphereRadius);
    }
    engine::Guides::DrawLine(AtZeroDepth(p[0]), AtZeroDepth(p[1]));
    engine::Guides::DrawLine(AtZeroDepth(p[2]), AtZeroDepth(p[3]));
}
