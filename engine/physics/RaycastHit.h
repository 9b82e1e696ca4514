#pragma once
// One hit of a ray cast.

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    /// The collider hit; valid until the end of the frame (hold a Ref<Collider> across frames).
    Collider* collider = nullptr;
    /// Its attached rigid body, or nullptr for static scenery.
    Rigidbody* rigidbody = nullptr;
    /// World point on the collider's surface.
    Vector3 point;
    /// Unit surface normal at the point, facing the ray.
    Vector3 normal;
    /// Distance from the ray's origin to the point.
    float distance = 0;
};

}  // namespace engine
