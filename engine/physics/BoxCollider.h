#pragma once
// A box collider: `size` along the object's local axes, centred at `center`.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    /// Full edge lengths in local space (1, 1, 1 by default).
    Vector3 Size() const { return m_size; }
    /// Negative lengths are taken as their size (logged); non-finite ones are refused.
    void SetSize(Vector3 size);

private:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, float& minHalfExtent,
                                                 float& volume) const override;
    Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
    Vector3 m_size = Vector3::One();
};

}  // namespace engine
