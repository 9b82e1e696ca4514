#pragma once
// A capsule collider: a cylinder with hemispherical ends along one local axis. `height` is the
// full length including the caps; a height under twice the radius gives a sphere.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    /// Radius in local space, scaled by the larger of the two axes across the capsule.
    float Radius() const { return m_radius; }
    /// Negative or non-finite radii are refused with a log line (0.5 by default).
    void SetRadius(float radius);
    /// Full length in local space along Direction, caps included.
    float Height() const { return m_height; }
    /// Negative or non-finite heights are refused with a log line (2 by default).
    void SetHeight(float height);
    /// Local axis of the capsule: 0 = x, 1 = y (default), 2 = z.
    int Direction() const { return m_direction; }
    /// Anything but 0, 1 or 2 is refused with a log line.
    void SetDirection(int axis);

private:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, float& minHalfExtent,
                                                 float& volume) const override;
    Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
    /// Radius and half segment length at `scale`.
    void Dimensions(Vector3 scale, float& radius, float& halfSegment) const;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace engine
