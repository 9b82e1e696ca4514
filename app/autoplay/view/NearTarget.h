#pragma once
// The player character's current target and the near-target distance: what the bullet's
// near-target test reads each frame.

#include <optional>

#include "engine/core/Math.h"

namespace app::autoplay {

struct NearTarget {
    std::optional<engine::Vector3> position;
    float distance = 0.0f;

    /// The player character's target and the level's near-target distance, as they are now.
    static NearTarget Take();
};

}  // namespace app::autoplay
