#pragma once
// A timeline of tweens, intervals and callbacks that plays as one: Append queues after what is
// there, Join plays alongside the last appended item, Insert places at a time. It has its own
// loops (restarting the whole timeline), delay, clock choice and completion. Items are stepped by
// the sequence on its clock, never on their own, so their SetUpdate is ignored; build the
// sequence in the frame its tweens are made (a tween that has already played cannot join).
//
//   Sequence::Create().Append(Tween::Scale(t, 1.2f, 0.1f)).Append(Tween::Scale(t, 1.0f, 0.1f))
//       .SetLoops(-1);
//
// A Sequence is a handle like Tween: copies refer to the same timeline.

#include <memory>

#include "engine/anim/Tween.h"

namespace engine {

class Sequence {
public:
    /// An empty handle; use Create.
    Sequence() = default;
    /// A new, empty sequence in the current engine, starting with the next frame.
    static Sequence Create();

    /// Queues `tween` at the end of the timeline. A tween that already played, already sits in a
    /// sequence, or is empty is refused (logged).
    Sequence Append(const Tween& tween) const;
    /// Starts `tween` together with the last appended item.
    Sequence Join(const Tween& tween) const;
    /// Places `tween` at `seconds` from the timeline start.
    Sequence Insert(float seconds, const Tween& tween) const;
    /// Adds `seconds` of nothing at the end.
    Sequence AppendInterval(float seconds) const;
    /// Calls `action` when the timeline reaches its current end.
    Sequence AppendCallback(Action action) const;

    /// Plays the timeline `count` times in all (0 and 1: once), -1 forever; each loop restarts
    /// from the first item's start values.
    Sequence SetLoops(int count) const;
    Sequence SetDelay(float seconds) const;
    /// true: unscaled time; false: game time (default).
    Sequence SetUpdate(bool unscaledTime) const;
    /// Called once after the last loop.
    Sequence OnComplete(Action action) const;
    /// Dies quietly (with its items) when `target` is destroyed.
    Sequence SetTarget(GameObject& target) const;

    /// Stops the sequence and its items; with `complete`, plays every remaining item to its end
    /// (their callbacks included) and calls back first.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    bool IsActive() const { return m_state && !m_state->Done(); }
    bool IsComplete() const { return m_state && m_state->complete; }
    /// Length of one pass of the timeline in seconds.
    float Duration() const { return m_state ? float(m_state->TimelineLength()) : 0.0f; }
    explicit operator bool() const { return m_state != nullptr; }

private:
    explicit Sequence(std::shared_ptr<TweenState> state) : m_state(std::move(state)) {}
    bool Accept(const Tween& tween, const char* how) const;
    void Place(double start, const std::shared_ptr<TweenState>& item) const;

    std::shared_ptr<TweenState> m_state;
};

}  // namespace engine
