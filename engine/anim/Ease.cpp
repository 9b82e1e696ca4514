/*
 * Maps tween progress to eased progress with one closed formula per curve, after handling both
 * ends separately.
 */
#include "engine/anim/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// The negated comparison in the first test also sends NaN to 0, which a plain `t <= 0` would let
// through.
float EaseValue(Ease ease, float t) {
    // Exact ends: a tween must land on its target, and the sine curves miss by float dust.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float kHalfPi = Mathf::kPi * 0.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            // The second half mirrors the first: t = 0.75 gives u = 0.5 and a result of 0.875.
            // Both halves give 0.5 at the middle, so there is no jump.
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -(std::cos(Mathf::kPi * t) - 1.0f) * 0.5f;
    }
    // Reached when `ease` holds a value outside the enumerators; progress then stays linear.
    return t;
}

}  // namespace engine
