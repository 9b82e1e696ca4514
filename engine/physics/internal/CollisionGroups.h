#pragma once
// Bullet broadphase groups and object kinds used by the physics world.

namespace engine::physics_internal {

/// Who collides with whom inside Bullet's step. Triggers and shapeless bodies pair with nothing
/// there; the world finds trigger pairs itself after the step.
enum CollisionGroup : int {
    kStaticGroup = 1 << 0,
    kKinematicGroup = 1 << 1,
    kDynamicGroup = 1 << 2,
    kTriggerGroup = 1 << 3,
    kShapelessGroup = 1 << 4,
};

/// btCollisionObject::getUserIndex() of our objects (Bullet's default is -1: not ours).
enum ObjectKind : int {
    kColliderObject = 1,  ///< user pointer: ColliderProxy
    kBodyObject = 2,      ///< user pointer: BodyProxy
};

}  // namespace engine::physics_internal
