#pragma once
// A ball joint with cone-twist limits, for ragdoll shoulders, hips, spine and neck: twist about
// Axis between the low and high limits, swing about SwingAxis up to Swing1Limit and about the
// third axis up to Swing2Limit (degrees, measured from the rest pose).

#include "engine/physics/Joint.h"

namespace engine {

class CharacterJoint final : public Joint {
public:
    /// Local axis of the first swing (0, 1, 0 by default).
    Vector3 SwingAxis() const { return m_swingAxis; }
    /// A zero or non-finite axis is refused with a log line; one along Axis picks any perpendicular.
    void SetSwingAxis(Vector3 axis);
    float LowTwistLimit() const { return m_lowTwist; }
    float HighTwistLimit() const { return m_highTwist; }
    /// Twist range in degrees (-20 to 70 by default); low above high is swapped (logged), each
    /// end is clamped to [-177, 177].
    void SetTwistLimits(float low, float high);
    float Swing1Limit() const { return m_swing1; }
    float Swing2Limit() const { return m_swing2; }
    /// Swing limits in degrees (40 by default), clamped to [0, 177].
    void SetSwingLimits(float swing1, float swing2);

private:
    Quaternion LocalFrameRotation() const override;
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& connected, btRigidBody& own,
                                                        const btTransform& connectedFrame,
                                                        const btTransform& ownFrame) const override;
    Vector3 m_swingAxis = Vector3::Up();
    float m_lowTwist = -20.0f;
    float m_highTwist = 70.0f;
    float m_swing1 = 40.0f;
    float m_swing2 = 40.0f;
};

}  // namespace engine
