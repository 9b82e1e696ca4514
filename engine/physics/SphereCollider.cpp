/*
 * Builds the Bullet sphere for a collider and finds the closest point on it, both with the local
 * radius times the largest scale axis.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

namespace {
float Largest(Vector3 s) {
    return std::max({s.x, s.y, s.z});
}
}  // namespace

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("SphereCollider: '{}' was given radius {}; it keeps {}", Name(), radius, m_radius);
        return;
    }
    m_radius = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vector3 scale, float& minHalfExtent,
                                                             float& volume) const {
    // Radius 0.5 under scale (1, 3, 2) gives 1.5. The lower limit keeps a radius of 0, which
    // SetRadius accepts, from building an empty sphere.
    float r = std::max(m_radius * Largest(scale), kMinExtent);
    minHalfExtent = r;
    volume = 4.0f / 3.0f * Mathf::kPi * r * r * r;
    return std::make_unique<btSphereShape>(r);
}

Vector3 SphereCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
    float r = m_radius * Largest(scale);
    // Points inside are their own closest point; others are pulled along their direction onto the
    // surface.
    if (local.SqrMagnitude() <= r * r) return local;
    return local.Normalized() * r;
}

}  // namespace engine
