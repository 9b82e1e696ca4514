#pragma once
// A transform's world pose computed in one walk up its parents, with Bullet's math. The
// engine's Transform answers each of Position, Rotation and LossyScale by its own recursion;
// physics needs all three for every body and collider several times a step, so it folds the
// chain once. The result matches Transform's own (same formulas, normalised once at the end).

#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Transform.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine::physics_internal {

struct WorldPose {
    /// World position of the point asked for (the object's origin by default).
    btVector3 point{0, 0, 0};
    /// Product of the local rotations (what Transform::Rotation returns).
    btQuaternion rotation = btQuaternion::getIdentity();
    /// Product of the local scales (Transform::LossyScale).
    btVector3 scale{1, 1, 1};

    /// The rigid frame at the point: rotation and position, no scale.
    btTransform Frame() const { return btTransform(rotation, point); }
};

/// Rotates v by the unit quaternion q (the engine's and Bullet's formula).
inline btVector3 Rotate(const btQuaternion& q, const btVector3& v) {
    const btVector3 u(q.x(), q.y(), q.z());
    const btVector3 t = btScalar(2) * u.cross(v);
    return v + q.w() * t + u.cross(t);
}

/// World pose of `local` (a point in t's local space): Transform::TransformPoint, Rotation and
/// LossyScale in one walk from t up to the root.
inline WorldPose PoseOf(const Transform& t, Vector3 local = Vector3::Zero()) {
    WorldPose pose;
    pose.point = ToBt(local);
    for (const Transform* level = &t; level; level = level->Parent()) {
        const btQuaternion r = ToBt(level->LocalRotation());
        const btVector3 s = ToBt(level->LocalScale());
        pose.point = Rotate(r, s * pose.point) + ToBt(level->LocalPosition());
        pose.rotation = r * pose.rotation;
        pose.scale = s * pose.scale;
    }
    pose.rotation.normalize();
    return pose;
}

}  // namespace engine::physics_internal

namespace engine::physics_internal {

/// Whether t or any transform above it changed after `clock` (a Transform::Clock() reading):
/// a walk up the chain without any of PoseOf's arithmetic.
inline bool ChainChangedSince(const Transform& t, std::uint64_t clock) {
    for (const Transform* level = &t; level; level = level->Parent()) {
        if (level->Version() > clock) return true;
    }
    return false;
}

/// Whether a parent or a local scale changed on t or above it after `clock`; poses may have moved.
inline bool StructureChangedSince(const Transform& t, std::uint64_t clock) {
    for (const Transform* level = &t; level; level = level->Parent()) {
        if (level->StructureVersion() > clock) return true;
    }
    return false;
}

/// The rigid (unscaled) world frame of a transform.
inline btTransform ObjectFrame(const Transform& t) {
    return PoseOf(t).Frame();
}

/// A collider's shape frame: its object's rigid frame moved to the (scaled) centre.
inline btTransform ShapeFrame(const Transform& t, Vector3 center) {
    return PoseOf(t, center).Frame();
}

/// Sets a transform's world pose the way Transform::SetPosition/SetRotation would, folding the
/// parent chain once.
inline void SetWorldFrame(Transform& t, const btTransform& frame) {
    const btQuaternion rotation = frame.getRotation();
    Transform* parent = t.Parent();
    if (!parent) {
        t.SetLocalPosition(FromBt(frame.getOrigin()));
        t.SetLocalRotation(FromBt(rotation));
        return;
    }
    // Undo the parents from the root down, as Transform::InverseTransformPoint does.
    constexpr int kMaxDepth = 64;
    const Transform* chain[kMaxDepth];
    int depth = 0;
    for (const Transform* p = parent; p && depth < kMaxDepth; p = p->Parent()) chain[depth++] = p;
    if (depth == kMaxDepth) {
        t.SetPosition(FromBt(frame.getOrigin()));
        t.SetRotation(FromBt(rotation));
        return;
    }
    btVector3 x = frame.getOrigin();
    btQuaternion parentRotation = btQuaternion::getIdentity();
    for (int i = depth - 1; i >= 0; --i) {
        const btQuaternion r = ToBt(chain[i]->LocalRotation());
        const btVector3 s = ToBt(chain[i]->LocalScale());
        x = Rotate(r.inverse(), x - ToBt(chain[i]->LocalPosition()));
        // A zero scale maps everything to one point: Transform reads it back as 0 too.
        x = btVector3(s.x() != 0 ? x.x() / s.x() : 0, s.y() != 0 ? x.y() / s.y() : 0,
                      s.z() != 0 ? x.z() / s.z() : 0);
        parentRotation = parentRotation * r;
    }
    parentRotation.normalize();
    t.SetLocalPosition(FromBt(x));
    t.SetLocalRotation(FromBt(parentRotation.inverse() * rotation));
}

}  // namespace engine::physics_internal
