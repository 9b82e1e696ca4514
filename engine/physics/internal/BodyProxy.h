#pragma once
// What the physics world keeps for one registered rigid body.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

class Rigidbody;
struct ColliderProxy;
struct JointProxy;

struct BodyProxy {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btRigidBody> body;
    /// Owned only when two or more solid colliders make up the body.
    std::unique_ptr<btCompoundShape> compound;
    /// Solid colliders in compound child order (one: the body uses its shape directly).
    std::vector<ColliderProxy*> solids;
    std::vector<ColliderProxy*> triggers;
    /// Pose of each solid relative to the object's rigid frame, as last built.
    std::vector<btTransform> solidFrames;
    std::vector<JointProxy*> joints;
    /// Body (centre of mass) frame inside the object's rigid frame.
    btTransform offset = btTransform::getIdentity();
    /// The object's frame as physics last set or saw it; a difference means game code moved it.
    btTransform lastObjectFrame = btTransform::getIdentity();
    /// The object's frame at the end of the previous step: where the next sweep starts.
    btTransform sweepFrom = btTransform::getIdentity();
    btVector3 inertiaPerMass{0.1f, 0.1f, 0.1f};
    bool inWorld = false;
    bool dirtyShape = true;
    bool kinematic = false;
    bool hasChildParts = false;
    float minHalfExtent = 0;
    /// Transform::Clock() when lastObjectFrame last matched the scene (0: not known).
    std::uint64_t posedAt = 0;
    float dampingStep = -1, dampingDrag = -1, dampingAngularDrag = -1;
};

}  // namespace engine
