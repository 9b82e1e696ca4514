#pragma once
// A hinge about Axis through Anchor, for knees and elbows, with optional angle limits.

#include "engine/physics/Joint.h"

namespace engine {

class HingeJoint final : public Joint {
public:
    /// Whether the angle is held between MinAngle and MaxAngle (false by default: it turns freely).
    bool UseLimits() const { return m_useLimits; }
    void SetUseLimits(bool use);
    float MinAngle() const { return m_min; }
    float MaxAngle() const { return m_max; }
    /// Limits in degrees from the rest pose, as this body's rotation about Axis relative to the
    /// connected body (positive as Quaternion::AngleAxis). Min above max is swapped (logged);
    /// each end is clamped to [-180, 180].
    void SetLimits(float minDegrees, float maxDegrees);
    /// Current angle in degrees by the same measure; 0 while the joint is not built.
    float Angle() const;

private:
    Quaternion LocalFrameRotation() const override;
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& connected, btRigidBody& own,
                                                        const btTransform& connectedFrame,
                                                        const btTransform& ownFrame) const override;
    bool m_useLimits = false;
    float m_min = -45.0f;
    float m_max = 45.0f;
};

}  // namespace engine
