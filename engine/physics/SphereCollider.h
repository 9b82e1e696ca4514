#pragma once
// A sphere collider. Under non-uniform scale the radius follows the largest axis.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    /// Radius in local space (0.5 by default).
    float Radius() const { return m_radius; }
    /// Negative or non-finite radii are refused with a log line.
    void SetRadius(float radius);

private:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, float& minHalfExtent,
                                                 float& volume) const override;
    Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
    float m_radius = 0.5f;
};

}  // namespace engine
