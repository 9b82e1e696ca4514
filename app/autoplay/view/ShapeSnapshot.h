#pragma once
// The colliders of the scene frozen at one moment, as plain shapes (sphere, capsule, oriented
// box) with their bounds, so a plan can ask thousands of questions of them without going back to
// the physics world (whose queries bring every body up to date first). Built from each
// collider's own parameters the way the physics world builds its shapes: the centre in the
// object's scaled local space, the object's rotation, the absolute world scale.

#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Collider;
}

namespace app::autoplay {

struct Shape {
    enum class Kind { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    const engine::Collider* collider = nullptr;
    engine::Vector3 center;
    engine::Quaternion rotation;
    /// Sphere and capsule radius.
    float radius = 0.0f;
    /// Capsule: half the segment between the cap centres, along `axis`.
    float halfSegment = 0.0f;
    engine::Vector3 axis{0.0f, 1.0f, 0.0f};
    /// Box: half the edge lengths, in the box's own axes.
    engine::Vector3 halfExtents;
    /// World bounds.
    engine::Vector3 boundsMin;
    engine::Vector3 boundsMax;

    /// The shape of `collider` as it stands now.
    static std::optional<Shape> Of(const engine::Collider& collider);
    /// Distance along the segment from `from` (unit `dir`, `length` long) at which a sphere of
    /// `inflate` radius moving along it first touches the shape (0 when it starts touching);
    /// nothing when it never does. A negative `inflate` asks for the middle to pass that far
    /// inside the shape.
    std::optional<float> Enter(engine::Vector3 from, engine::Vector3 dir, float length, float inflate) const;
    /// Distance from `point` to the shape (0 inside).
    float DistanceTo(engine::Vector3 point) const;
};

}  // namespace app::autoplay
