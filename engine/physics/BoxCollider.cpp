/*
 * Turns a box's local edge lengths into a Bullet box shape and answers nearest-point queries for
 * it. Collider calls both overrides with an absolute scale, so half extents come out non-negative.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using namespace physics_internal;

void BoxCollider::SetSize(Vector3 size) {
    if (!IsFinite(size)) {
        Log::Warning("BoxCollider: '{}' was given a non-finite size; it keeps ({}, {}, {})", Name(), m_size.x,
                     m_size.y, m_size.z);
        return;
    }
    // Each axis is checked on its own, so (-2, 1, 1) is stored as (2, 1, 1).
    m_size = {CheckedSize(size.x, m_size.x, "box size x"), CheckedSize(size.y, m_size.y, "box size y"),
              CheckedSize(size.z, m_size.z, "box size z")};
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vector3 scale, float& minHalfExtent,
                                                          float& volume) const {
    btVector3 half(std::max(0.5f * m_size.x * scale.x, kMinExtent),
                   std::max(0.5f * m_size.y * scale.y, kMinExtent),
                   std::max(0.5f * m_size.z * scale.z, kMinExtent));
    minHalfExtent = half[half.minAxis()];
    // Eight times the product of the half extents is the full volume: a unit box gives 8 * 0.125 =
    // 1.
    volume = 8.0f * half.x() * half.y() * half.z();
    auto box = std::make_unique<btBoxShape>(half);
    // Bullet's default margin (4 cm) would round off a small box; keep it well inside.
    box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * minHalfExtent));
    return box;
}

// Clamping leaves an inside point unchanged, which Collider::ClosestPoint reads as "inside".
Vector3 BoxCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
    Vector3 half = Vector3::Scale(m_size, scale) * 0.5f;
    return {Mathf::Clamp(local.x, -half.x, half.x), Mathf::Clamp(local.y, -half.y, half.y),
            Mathf::Clamp(local.z, -half.z, half.z)};
}

}  // namespace engine
