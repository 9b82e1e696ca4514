#pragma once
// Lengths in seconds of the humanoid's clips, tuned by designers in the content data. The game
// times its completion callbacks from these, so they are the single source of each length.

#include <string>

namespace engine {

struct HumanoidClipLengths {
    float run = 0.7f;   ///< loop
    float walk = 1.0f;  ///< loop
    float stay = 2.0f;  ///< loop
    float fire = 0.4f;
    float dead = 1.0f;
    float standUp = 1.2f;
    float dance = 2.0f;  ///< loop

    /// A copy where each value that is not a positive finite number of seconds is replaced by its
    /// default, with one log line naming it and `source` (where the values came from).
    HumanoidClipLengths Checked(const std::string& source = "clip lengths") const;

    bool operator==(const HumanoidClipLengths&) const = default;
};

}  // namespace engine
