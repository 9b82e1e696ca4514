#pragma once
// What the physics world keeps for one registered joint.

#include <memory>

#include <btBulletDynamicsCommon.h>

namespace engine {

class Joint;
struct BodyProxy;

struct JointProxy {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyProxy* own = nullptr;
    BodyProxy* connected = nullptr;
    /// The constraint is in Bullet's world (see PhysicsWorld::PlaceJointInSolver).
    bool inSolver = false;
    bool dirty = true;
    bool warnedWaiting = false;
};

}  // namespace engine
