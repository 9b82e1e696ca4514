#pragma once
// Easing curves for tweens: each maps progress in [0, 1] to eased progress, exactly 0 at 0 and
// exactly 1 at 1.

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
};

/// Eased progress of `ease` at `t`; t is clamped to [0, 1] and the ends are exact.
float EaseValue(Ease ease, float t);

}  // namespace engine
