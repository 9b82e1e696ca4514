#pragma once
// How the bot plays a stop and what it does after a loss.

#include <optional>
#include <string>

namespace app::autoplay {

enum class Policy {
    /// Clears every stop; a loss all the same is followed by a restart.
    Clear,
    /// Fires every shot into the sky, so every stop is lost; restarts after each loss.
    Miss,
    /// Misses the first shot of a level on purpose, takes the rewarded continue (once a level),
    /// then clears; a later loss restarts.
    Continue,
    /// Misses the first shot of a level on purpose, restarts, then clears.
    Restart,
};

/// "clear", "miss", "continue" or "restart"; nothing for anything else.
std::optional<Policy> ParsePolicy(const std::string& text);
const char* PolicyName(Policy policy);

}  // namespace app::autoplay
