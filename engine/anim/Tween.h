#pragma once
// Tweens: a property of a transform (or any float) eased from its value when the tween starts
// to a target over a duration, stepped once a frame after Update.
//
//   Tween::Move(transform(), stop, 1.5f).SetEase(Ease::Linear).OnComplete({this, &Player::Arrived});
//
// Durations are game seconds (stopped by a time scale of 0) unless SetUpdate(true) asks for
// unscaled time. A tween starts counting with the frame after the one it is made in, so a
// 1-second tween made in Update ends 1 second of frames later. Start values are read when the
// tween first plays (after its delay), so tweens queued in a Sequence chain naturally. A tween on
// a transform dies quietly (no end value, no callback) once the transform's object is destroyed;
// link a Value tween to the object its setter touches with SetTarget for the same guarantee.
// A Tween is a handle: copies refer to the same tween; an empty handle ignores every call.

#include <functional>
#include <memory>

#include "engine/anim/Ease.h"
#include "engine/anim/TweenState.h"
#include "engine/core/Callback.h"

namespace engine {

class GameObject;
class Sequence;
class Transform;

class Tween {
public:
    /// An empty handle.
    Tween() = default;

    /// World position to `worldTarget`.
    static Tween Move(Transform& transform, Vector3 worldTarget, float duration);
    /// Local position to `localTarget`.
    static Tween LocalMove(Transform& transform, Vector3 localTarget, float duration);
    /// One axis of the position (world, or local when `local`), the other axes left free, so
    /// other motion on them composes.
    static Tween MoveX(Transform& transform, float x, float duration, bool local = false);
    static Tween MoveY(Transform& transform, float y, float duration, bool local = false);
    static Tween MoveZ(Transform& transform, float z, float duration, bool local = false);
    /// Local scale to (uniform, uniform, uniform).
    static Tween Scale(Transform& transform, float uniform, float duration);
    /// Local scale to `scale`.
    static Tween Scale(Transform& transform, Vector3 scale, float duration);
    /// Turns about the world vertical until the forward faces `point` seen from above (pitch and
    /// roll are kept). The turn is fixed when the tween starts: the shorter way round, toward
    /// where the point lay from where the transform stood.
    static Tween LookAt(Transform& transform, Vector3 point, float duration);
    /// Calls `setter` each step with a value eased from `from` to `to`.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);

    /// Ends every running tween and sequence linked to `target` (with its end value and callback
    /// when `complete`); returns how many.
    static int KillAll(const GameObject& target, bool complete = false);
    /// Tweens and sequences still running in the current engine.
    static int ActiveCount();

    /// Default OutQuad.
    Tween SetEase(Ease ease) const;
    /// Plays `count` times in all (0 and 1: once); -1 forever. Inside a Sequence forever counts
    /// as once (logged when appended).
    Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
    /// Waits `seconds` before starting; negative or non-finite reads 0 (logged).
    Tween SetDelay(float seconds) const;
    /// true: unscaled time (plays through pauses and slow motion); false: game time (default).
    Tween SetUpdate(bool unscaledTime) const;
    /// Called once when the last loop ends (not on Kill, not when its target dies). Replaces any
    /// earlier callback. A callback bound to a destroyed component is skipped.
    Tween OnComplete(Action action) const;
    /// Links the tween to `target`: it dies quietly when that object is destroyed (for a
    /// transform tween, in place of the transform's object).
    Tween SetTarget(GameObject& target) const;

    /// Stops the tween; with `complete`, jumps to its end value and calls back first.
    void Kill(bool complete = false) const;
    /// Jumps to the end value and calls back (Kill(true)).
    void Complete() const { Kill(true); }
    /// Still running: not complete and not killed (empty handles: false).
    bool IsActive() const { return m_state && !m_state->Done(); }
    /// Ended by playing through (or Complete), as opposed to killed.
    bool IsComplete() const { return m_state && m_state->complete; }
    /// Duration of one loop in seconds.
    float Duration() const { return m_state ? float(m_state->duration) : 0.0f; }
    explicit operator bool() const { return m_state != nullptr; }

private:
    friend class Sequence;
    explicit Tween(std::shared_ptr<TweenState> state) : m_state(std::move(state)) {}
    static Tween Make(GameObject* target, float duration);
    static Tween MoveAxis(Transform& transform, int axis, float value, float duration, bool local);

    std::shared_ptr<TweenState> m_state;
};

}  // namespace engine
