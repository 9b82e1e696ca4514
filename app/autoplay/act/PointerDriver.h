#pragma once
// The bot's finger. It touches, drags and lifts through engine::Input only, in window pixels (y
// down), and moves as a finger can: never faster than kMaxSpeed pixels a second of real time,
// never jumping while it touches, never leaving the window. Whatever asks for more gets less;
// the caller sees what was done. Main thread only; one driver per bot.

#include <cstdint>

#include "app/autoplay/plan/FingerReach.h"
#include "engine/core/Math.h"

namespace app::autoplay {

class PointerDriver {
public:
    /// Fastest a finger drags, in window pixels per second of real (unscaled) time.
    static constexpr float kMaxSpeed = FingerReach::kMaxSpeed;
    /// How far from the window's edges the finger stays, in pixels.
    static constexpr float kEdgeMargin = FingerReach::kEdgeMargin;

    /// Opens a frame of `unscaledSeconds` of real time: the drag allowance is what a finger
    /// covers in it. Call once per frame before any move.
    void BeginFrame(double unscaledSeconds);

    /// Puts the finger down at `window` (clamped into the window); ignored while it touches.
    void Press(engine::Vector2 window);
    /// Drags by up to `delta` pixels this frame, limited by the frame's allowance and the window;
    /// returns the movement actually queued (zero when the finger is up).
    engine::Vector2 DragBy(engine::Vector2 delta);
    /// Drags toward `window` as far as this frame allows.
    engine::Vector2 DragToward(engine::Vector2 window);
    /// Lifts the finger where it is; ignored while it is up.
    void Release();
    /// A tap: down now, up on the next frame's BeginFrame (a finger rests a frame).
    void Tap(engine::Vector2 window);

    bool IsDown() const { return m_down; }
    /// True while a tap waits for its release.
    bool TapPending() const { return m_tapPending; }
    /// Where the finger is (or was last), window pixels.
    engine::Vector2 Position() const { return m_position; }
    /// What is left of this frame's drag allowance, pixels.
    float Allowance() const { return m_allowance; }
    /// The pixel rectangle the finger may be in: [min, max] per axis.
    engine::Vector2 MinCorner() const;
    engine::Vector2 MaxCorner() const;

    /// Totals for reports and tests: presses, pixels dragged, the fastest frame (pixels per
    /// second of real time).
    std::int64_t Presses() const { return m_presses; }
    double DraggedPixels() const { return m_dragged; }
    double FastestDrag() const { return m_fastest; }

private:
    engine::Vector2 Clamp(engine::Vector2 window) const;

    bool m_down = false;
    bool m_tapPending = false;
    engine::Vector2 m_position;
    double m_frameSeconds = 1.0 / 60.0;
    float m_allowance = 0.0f;
    float m_movedThisFrame = 0.0f;
    std::int64_t m_presses = 0;
    double m_dragged = 0.0;
    double m_fastest = 0.0;
};

}  // namespace app::autoplay
