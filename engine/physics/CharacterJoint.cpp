#include "engine/physics/CharacterJoint.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using namespace physics_internal;

namespace {
constexpr float kMaxTwist = 177.0f;
}  // namespace

void CharacterJoint::SetSwingAxis(Vector3 axis) {
    if (!IsFinite(axis) || axis.SqrMagnitude() < 1e-12f) {
        Log::Warning("CharacterJoint: '{}' was given swing axis ({}, {}, {}); ignored", Name(), axis.x,
                     axis.y, axis.z);
        return;
    }
    m_swingAxis = axis.Normalized();
    SettingsChanged();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        Log::Warning("CharacterJoint: '{}' was given twist limits {} to {}; ignored", Name(), low, high);
        return;
    }
    if (low > high) {
        Log::Warning("CharacterJoint: '{}' low twist {} is above high twist {}; swapped", Name(), low, high);
        std::swap(low, high);
    }
    m_lowTwist = Mathf::Clamp(low, -kMaxTwist, kMaxTwist);
    m_highTwist = Mathf::Clamp(high, -kMaxTwist, kMaxTwist);
    SettingsChanged();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    if (!std::isfinite(swing1) || !std::isfinite(swing2)) {
        Log::Warning("CharacterJoint: '{}' was given swing limits {} and {}; ignored", Name(), swing1,
                     swing2);
        return;
    }
    m_swing1 = Mathf::Clamp(swing1, 0.0f, kMaxTwist);
    m_swing2 = Mathf::Clamp(swing2, 0.0f, kMaxTwist);
    SettingsChanged();
}

Quaternion CharacterJoint::LocalFrameRotation() const {
    // Bullet's cone twist: twist about the frame's x, first swing about its z, second about y.
    return FrameRotation(Axis(), 0, m_swingAxis, 2);
}

std::unique_ptr<btTypedConstraint> CharacterJoint::CreateConstraint(btRigidBody& connected, btRigidBody& own,
                                                                    const btTransform& connectedFrame,
                                                                    const btTransform& ownFrame) const {
    // Bullet's twist limit is symmetric: centre it by turning the connected frame to the middle
    // of the range, so this body's twist t from rest is held to [low, high].
    const float middle = 0.5f * (m_lowTwist + m_highTwist) * Mathf::kDeg2Rad;
    const float halfRange = 0.5f * (m_highTwist - m_lowTwist) * Mathf::kDeg2Rad;
    btTransform shifted = connectedFrame * btTransform(btQuaternion(btVector3(1, 0, 0), middle));
    auto joint = std::make_unique<btConeTwistConstraint>(connected, own, shifted, ownFrame);
    joint->setLimit(m_swing1 * Mathf::kDeg2Rad, m_swing2 * Mathf::kDeg2Rad, halfRange);
    return joint;
}

}  // namespace engine
