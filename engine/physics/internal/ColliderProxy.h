#pragma once
// What the physics world keeps for one registered collider.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Transform;
struct BodyProxy;

struct ColliderProxy {
    Collider* collider = nullptr;
    /// Identity of this collider's trigger pairs; renewed whenever it (re)joins the world or
    /// changes body or trigger flag, so the old pairs end and new ones begin.
    std::uint64_t serial = 0;
    std::unique_ptr<btCollisionShape> shape;
    /// Its own collision object: static scenery and every trigger. Solid parts of a rigid body
    /// have none (their shape sits in the body).
    std::unique_ptr<btCollisionObject> object;
    BodyProxy* body = nullptr;
    bool trigger = false;
    bool placed = false;
    bool dirtyShape = true;
    bool dirtyAttach = true;
    /// World scale the shape was built at.
    Vector3 builtScale = Vector3::One();
    float minHalfExtent = 0;
    float volume = 0;
    /// Ancestors (parent first) when last resolved: a re-parented collider may change body.
    std::vector<const Transform*> chain;
    /// Transform::Clock() when the hierarchy check and the object's pose last read the scene
    /// (0: not yet); nothing above the collider changed while their chain's versions stay below.
    std::uint64_t checkedAt = 0;
    std::uint64_t posedAt = 0;
};

}  // namespace engine
