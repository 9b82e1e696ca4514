#pragma once
// A bird circling over the street ahead of the runner's start: a few flat-shaded pieces on a
// BezierFollow that flies four quarter-circle routes in turn. The follower flies in the world's
// z = 0 plane, which crosses every route just past its start, in view of the start screen.

#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace content {

class Bird {
public:
    /// The bird and its four routes under `decor` (a route's world, shown while it is played),
    /// circling over the street of the route whose origin is `origin`.
    static void Build(engine::Transform& decor, engine::Vector3 origin);
};

}  // namespace content
