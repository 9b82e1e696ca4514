#pragma once
// Conversions between the engine's math and Bullet's. Both use the same quaternion and cross
// product formulas, so values pass through component by component; only the reading of
// handedness differs, and physics does not care about that.

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine::physics_internal {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

/// True when two frames differ by less than what a game could mean as a move (a tenth of a
/// millimetre, a sixth of a degree).
inline bool SameFrame(const btTransform& a, const btTransform& b) {
    const btVector3 d = a.getOrigin() - b.getOrigin();
    const btScalar tolerance = btScalar(1e-4) + btScalar(1e-6) * a.getOrigin().length();
    if (d.length2() > tolerance * tolerance) return false;
    // trace(Aᵀ B) = 1 + 2 cos(angle between them), about 3 - angle² when small.
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    btScalar trace = 0;
    for (int c = 0; c < 3; ++c) trace += ra.getColumn(c).dot(rb.getColumn(c));
    return trace > btScalar(3.0 - 8e-6);
}

inline bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace engine::physics_internal
