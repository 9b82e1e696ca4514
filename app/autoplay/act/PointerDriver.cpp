/*
 * Queues pointer events for one simulated finger and keeps its position and totals. BeginFrame
 * sets the distance budget that each drag of the frame then spends, so it has to run before the
 * moves. Press and DragBy clamp positions to the window's margins.
 */
#include "app/autoplay/act/PointerDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace app::autoplay {

void PointerDriver::BeginFrame(double unscaledSeconds) {
    // The release comes a frame after the tap's press, so the two never share a frame.
    if (m_tapPending) {
        m_tapPending = false;
        Release();
    }
    // A zero or negative time counts as 1/60 s, about 41.7 pixels of allowance, and keeps DragBy's
    // division by it valid.
    m_frameSeconds = unscaledSeconds > 0.0 ? unscaledSeconds : 1.0 / 60.0;
    m_allowance = float(kMaxSpeed * m_frameSeconds);
    m_movedThisFrame = 0.0f;
}

engine::Vector2 PointerDriver::MinCorner() const {
    return FingerReach::MinCorner();
}

engine::Vector2 PointerDriver::MaxCorner() const {
    return FingerReach::MaxCorner();
}

engine::Vector2 PointerDriver::Clamp(engine::Vector2 window) const {
    const engine::Vector2 lo = MinCorner(), hi = MaxCorner();
    return {engine::Mathf::Clamp(window.x, lo.x, hi.x), engine::Mathf::Clamp(window.y, lo.y, hi.y)};
}

void PointerDriver::Press(engine::Vector2 window) {
    if (m_down) return;
    m_position = Clamp(window);
    m_down = true;
    ++m_presses;
    engine::Input::QueuePointerDown(m_position.x, m_position.y);
}

engine::Vector2 PointerDriver::DragBy(engine::Vector2 delta) {
    if (!m_down || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return {};
    const float length = delta.Magnitude();
    // Shortened without changing direction: with 50 pixels left, (60, 80) becomes (30, 40).
    if (length > m_allowance) delta = length > 0.0f ? delta * (m_allowance / length) : engine::Vector2{};
    const engine::Vector2 target = Clamp(m_position + delta);
    const engine::Vector2 moved = target - m_position;
    const float step = moved.Magnitude();
    if (step <= 0.0f) return {};
    m_position = target;
    // Only the distance left after clamping is charged, so pushing against an edge costs nothing.
    m_allowance = std::max(0.0f, m_allowance - step);
    m_movedThisFrame += step;
    m_dragged += step;
    m_fastest = std::max(m_fastest, double(m_movedThisFrame) / m_frameSeconds);
    engine::Input::QueuePointerMove(m_position.x, m_position.y);
    return moved;
}

engine::Vector2 PointerDriver::DragToward(engine::Vector2 window) {
    return DragBy(window - m_position);
}

void PointerDriver::Release() {
    if (!m_down) return;
    m_down = false;
    // Lifting early cancels the tap's release, which could otherwise end a later press.
    m_tapPending = false;
    engine::Input::QueuePointerUp(m_position.x, m_position.y);
}

void PointerDriver::Tap(engine::Vector2 window) {
    if (m_down) return;
    Press(window);
    m_tapPending = m_down;
}

}  // namespace app::autoplay
