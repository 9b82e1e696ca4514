/*
 * Keeps a capsule's radius, full height and axis, and derives from them the Bullet shape and
 * nearest points. BuildShape and ClosestPointInFrame both go through Dimensions, so the simulated
 * shape and the queries agree on size.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("CapsuleCollider: '{}' was given radius {}; it keeps {}", Name(), radius, m_radius);
        return;
    }
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height) || height < 0.0f) {
        Log::Warning("CapsuleCollider: '{}' was given height {}; it keeps {}", Name(), height, m_height);
        return;
    }
    m_height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider: '{}' was given direction {} (0, 1 or 2 expected); it keeps {}", Name(),
                     axis, m_direction);
        return;
    }
    // Dimensions and ClosestPointInFrame index three-element arrays with this value, so it must
    // stay within 0 to 2.
    m_direction = axis;
    ShapeChanged();
}

// The caps are taken out of the height, and the segment stops at zero, leaving a sphere. With
// radius 0.5, height 2, direction 1 and scale (1, 2, 3), across is 3 and along is 2, so radius is
// 1.5 and halfSegment is 2 - 1.5 = 0.5.
void CapsuleCollider::Dimensions(Vector3 scale, float& radius, float& halfSegment) const {
    const float s[3] = {scale.x, scale.y, scale.z};
    const float along = s[m_direction];
    const float across = std::max(s[(m_direction + 1) % 3], s[(m_direction + 2) % 3]);
    radius = std::max(m_radius * across, kMinExtent);
    halfSegment = std::max(0.5f * m_height * along - radius, 0.0f);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vector3 scale, float& minHalfExtent,
                                                              float& volume) const {
    float r = 0, half = 0;
    Dimensions(scale, r, half);
    minHalfExtent = r;
    // Cylinder plus the two caps, which together make one full sphere.
    volume = Mathf::kPi * r * r * (2.0f * half) + 4.0f / 3.0f * Mathf::kPi * r * r * r;
    switch (m_direction) {
        case 0:
            // Bullet takes the distance between the cap centres, not the full height.
            return std::make_unique<btCapsuleShapeX>(r, 2.0f * half);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, 2.0f * half);
        default:
            return std::make_unique<btCapsuleShape>(r, 2.0f * half);
    }
}

Vector3 CapsuleCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
    float r = 0, half = 0;
    Dimensions(scale, r, half);
    float p[3] = {local.x, local.y, local.z};
    float axisPoint[3] = {0, 0, 0};
    // The nearest point of the core segment; the capsule is everything within r of that segment.
    axisPoint[m_direction] = Mathf::Clamp(p[m_direction], -half, half);
    Vector3 onAxis{axisPoint[0], axisPoint[1], axisPoint[2]};
    Vector3 d = local - onAxis;
    if (d.SqrMagnitude() <= r * r) return local;
    // The distance exceeds r here and r is at least kMinExtent, so d is never zero when
    // normalized.
    return onAxis + d.Normalized() * r;
}

}  // namespace engine
