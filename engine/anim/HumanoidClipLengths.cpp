/*
 * Swaps each unusable clip length for the struct's built-in default, one value at a time, so one
 * bad entry in the data does not discard the good ones.
 */
#include "engine/anim/HumanoidClipLengths.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

HumanoidClipLengths HumanoidClipLengths::Checked(const std::string& source) const {
    const HumanoidClipLengths defaults;
    HumanoidClipLengths out = *this;
    auto check = [&](float& value, float fallback, const char* name) {
        // The isfinite test catches positive infinity, which would pass the comparison with zero.
        if (std::isfinite(value) && value > 0.0f) return;
        Log::Error("{}: length of '{}' is {}, not a positive number of seconds; using {}", source, name,
                   value, fallback);
        value = fallback;
    };
    check(out.run, defaults.run, "Run");
    check(out.walk, defaults.walk, "Walk");
    check(out.stay, defaults.stay, "Stay");
    check(out.fire, defaults.fire, "Fire");
    check(out.dead, defaults.dead, "Dead");
    check(out.standUp, defaults.standUp, "StandUp");
    check(out.dance, defaults.dance, "Dance");
    return out;
}

}  // namespace engine
