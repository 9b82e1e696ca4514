#pragma once
// What F3 shows in a level: the route from stop to stop, the hit volumes of the enemies on it
// (heads in red, bodies in orange), the line from the runner to its current target, and the
// player's bullet's look-ahead while it flies. Drawn only while guides are shown.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace content {

class SceneGuides : public engine::Component {
public:
    /// Length of the bullet's look-ahead line, units.
    float lookAhead = 30.0f;
    void OnDrawGizmos() override;
};

}  // namespace content
