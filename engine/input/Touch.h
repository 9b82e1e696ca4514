#pragma once
// One touch as the game reads it; the primary pointer (finger or mouse button 0) is touch 0.

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    /// Pixels, y up from the bottom of the screen.
    Vector2 position;
    /// Movement since the previous frame, or since the touch began when it began this frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Ended;
};

}  // namespace engine
