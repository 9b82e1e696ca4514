#pragma once
// A half-line: where it starts and the unit direction it goes.

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  ///< unit length when made by the engine

    /// The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
