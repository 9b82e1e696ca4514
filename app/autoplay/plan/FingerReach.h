#pragma once
// Where and how fast the bot's finger can move: never faster than kMaxSpeed window pixels a
// second of real time, never nearer the window's edges than kEdgeMargin. The finger keeps to it,
// and the planner's rollouts assume it.

#include "engine/core/Math.h"

namespace app::autoplay {

struct FingerReach {
    /// Fastest a finger drags, in window pixels per second of real (unscaled) time.
    static constexpr float kMaxSpeed = 2500.0f;
    /// How far from the window's edges the finger stays, in pixels.
    static constexpr float kEdgeMargin = 2.0f;

    /// The pixel rectangle the finger may be in: [min, max] per axis, for the window as it is.
    static engine::Vector2 MinCorner();
    static engine::Vector2 MaxCorner();
};

}  // namespace app::autoplay
