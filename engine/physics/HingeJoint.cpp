/*
 * Builds a Bullet hinge from an axis and optional angle limits in degrees. Bullet's angle runs
 * opposite to this class's, so the sign is flipped both when limits go in and when the angle is
 * read back. Setters store values and call SettingsChanged, which leads to CreateConstraint being
 * run again.
 */
#include "engine/physics/HingeJoint.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using namespace physics_internal;

void HingeJoint::SetUseLimits(bool use) {
    if (m_useLimits == use) return;
    m_useLimits = use;
    SettingsChanged();
}

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
    if (!std::isfinite(minDegrees) || !std::isfinite(maxDegrees)) {
        Log::Warning("HingeJoint: '{}' was given limits {} to {}; ignored", Name(), minDegrees, maxDegrees);
        return;
    }
    if (minDegrees > maxDegrees) {
        Log::Warning("HingeJoint: '{}' min angle {} is above max angle {}; swapped", Name(), minDegrees,
                     maxDegrees);
        std::swap(minDegrees, maxDegrees);
    }
    // Limits are stored even while unused, so turning them on later applies them. Clamping after
    // the swap keeps min at or below max: 90 to -200 becomes -180 to 90.
    m_min = Mathf::Clamp(minDegrees, -180.0f, 180.0f);
    m_max = Mathf::Clamp(maxDegrees, -180.0f, 180.0f);
    SettingsChanged();
}

float HingeJoint::Angle() const {
    auto* hinge = static_cast<btHingeConstraint*>(BuiltConstraint());
    // Bullet measures the other way round: its angle is minus this body's turn about the axis.
    return hinge ? -hinge->getHingeAngle() * Mathf::kRad2Deg : 0.0f;
}

Quaternion HingeJoint::LocalFrameRotation() const {
    // Bullet's hinge turns about the frame's z axis.
    Vector3 a = Axis();
    // The reference must not be nearly parallel to the axis, or the frame's x would be poorly
    // defined. The default axis, Right, has x = 1 and so takes Up.
    Vector3 reference = std::fabs(a.x) < 0.9f ? Vector3::Right() : Vector3::Up();
    return FrameRotation(a, 2, reference, 0);
}

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(btRigidBody& connected, btRigidBody& own,
                                                                const btTransform& connectedFrame,
                                                                const btTransform& ownFrame) const {
    auto hinge = std::make_unique<btHingeConstraint>(connected, own, connectedFrame, ownFrame, false);
    if (m_useLimits) {
        // Negating also exchanges the ends: limits 0 to 90 become -90 to 0 in Bullet's measure.
        hinge->setLimit(-m_max * Mathf::kDeg2Rad, -m_min * Mathf::kDeg2Rad);
    } else {
        hinge->setLimit(1.0f, -1.0f);  // low above high: no limit
    }
    return hinge;
}

}  // namespace engine
