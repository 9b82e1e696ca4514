/*
 * Creates tweens as shared state plus closures: capture reads the start value and apply writes the
 * value for a progress e. Each factory gets its state from Make, which registers it with the
 * current engine's TweenSystem, and then fills in the closures; the factory itself moves nothing.
 * The chained setters are const because they change the shared state and not the handle, so copies
 * of a Tween configure the same animation, and on an empty handle they do nothing.
 */
#include "engine/anim/Tween.h"

#include <cmath>

#include "engine/anim/TweenSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Zero is a valid duration and passes without a log line; negative, infinite and NaN values become
// 0.
float CheckedDuration(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
    Log::Error("Tween::{}: duration {} is not a usable number of seconds; the tween ends at once", what,
               seconds);
    return 0.0f;
}

// Returns a reference so that the same helper reads a component in capture and writes it in apply.
// An axis other than 0 or 1 means z.
float& Axis(Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

}  // namespace

// A null target leaves the tween tied to no object, as Value needs. The state is registered before
// its closures exist, so the calling factory has to set them before it returns.
Tween Tween::Make(GameObject* target, float duration) {
    auto state = std::make_shared<TweenState>();
    state->duration = duration;
    state->createdFrame = Time::FrameCount();
    if (target) {
        state->hasTarget = true;
        state->target = Ref<GameObject>(target);
    }
    Engine::Current().GetModule<TweenSystem>().Add(state);
    return Tween(state);
}

Tween Tween::Move(Transform& transform, Vector3 worldTarget, float duration) {
    Tween t = Make(&transform.gameObject(), CheckedDuration(duration, "Move"));
    // The closures hold a Ref and resolve it on each call, because the object may be destroyed
    // while the tween is alive; a captured Transform reference would then dangle.
    Ref<GameObject> object(transform.gameObject());
    // Shared between the two closures: capture writes the start here and apply reads it. Captured
    // by value, each closure would have its own copy and apply would never see the start.
    auto start = std::make_shared<Vector3>();
    t.m_state->capture = [object, start] {
        if (GameObject* g = object.Get()) *start = g->transform().Position();
    };
    t.m_state->apply = [object, start, worldTarget](float e) {
        // Unclamped, so an e outside 0 to 1 overshoots: from 0 to 10, an e of 1.1 gives 11.
        if (GameObject* g = object.Get())
            g->transform().SetPosition(Vector3::LerpUnclamped(*start, worldTarget, e));
    };
    return t;
}

Tween Tween::LocalMove(Transform& transform, Vector3 localTarget, float duration) {
    Tween t = Make(&transform.gameObject(), CheckedDuration(duration, "LocalMove"));
    Ref<GameObject> object(transform.gameObject());
    auto start = std::make_shared<Vector3>();
    t.m_state->capture = [object, start] {
        if (GameObject* g = object.Get()) *start = g->transform().LocalPosition();
    };
    t.m_state->apply = [object, start, localTarget](float e) {
        if (GameObject* g = object.Get()) {
            g->transform().SetLocalPosition(Vector3::LerpUnclamped(*start, localTarget, e));
        }
    };
    return t;
}

// `axis` must be 0, 1 or 2, since it indexes kNames directly; MoveX, MoveY and MoveZ pass exactly
// these.
Tween Tween::MoveAxis(Transform& transform, int axis, float value, float duration, bool local) {
    static const char* const kNames[] = {"MoveX", "MoveY", "MoveZ"};
    Tween t = Make(&transform.gameObject(), CheckedDuration(duration, kNames[axis]));
    Ref<GameObject> object(transform.gameObject());
    auto start = std::make_shared<float>(0.0f);
    t.m_state->capture = [object, start, axis, local] {
        if (GameObject* g = object.Get()) {
            Vector3 p = local ? g->transform().LocalPosition() : g->transform().Position();
            *start = Axis(p, axis);
        }
    };
    t.m_state->apply = [object, start, axis, value, local](float e) {
        GameObject* g = object.Get();
        if (!g) return;
        Transform& tr = g->transform();
        // Reads the current position at each step and replaces one component, so the other two
        // stay free for other code. A MoveX and a MoveY can run on the same transform together,
        // where two Move tweens would overwrite each other.
        Vector3 p = local ? tr.LocalPosition() : tr.Position();
        Axis(p, axis) = Mathf::LerpUnclamped(*start, value, e);
        if (local)
            tr.SetLocalPosition(p);
        else
            tr.SetPosition(p);
    };
    return t;
}

Tween Tween::MoveX(Transform& transform, float x, float duration, bool local) {
    return MoveAxis(transform, 0, x, duration, local);
}
Tween Tween::MoveY(Transform& transform, float y, float duration, bool local) {
    return MoveAxis(transform, 1, y, duration, local);
}
Tween Tween::MoveZ(Transform& transform, float z, float duration, bool local) {
    return MoveAxis(transform, 2, z, duration, local);
}

Tween Tween::Scale(Transform& transform, float uniform, float duration) {
    return Scale(transform, Vector3(uniform, uniform, uniform), duration);
}

Tween Tween::Scale(Transform& transform, Vector3 scale, float duration) {
    Tween t = Make(&transform.gameObject(), CheckedDuration(duration, "Scale"));
    Ref<GameObject> object(transform.gameObject());
    auto start = std::make_shared<Vector3>(Vector3::One());
    t.m_state->capture = [object, start] {
        if (GameObject* g = object.Get()) *start = g->transform().LocalScale();
    };
    t.m_state->apply = [object, start, scale](float e) {
        if (GameObject* g = object.Get())
            g->transform().SetLocalScale(Vector3::LerpUnclamped(*start, scale, e));
    };
    return t;
}

Tween Tween::LookAt(Transform& transform, Vector3 point, float duration) {
    Tween t = Make(&transform.gameObject(), CheckedDuration(duration, "LookAt"));
    Ref<GameObject> object(transform.gameObject());
    struct Turn {
        Quaternion start;
        float degrees = 0;
    };
    auto turn = std::make_shared<Turn>();
    // The angle is worked out here and not in apply, so the turn does not re-aim if the transform
    // moves while it plays.
    t.m_state->capture = [object, turn, point] {
        GameObject* g = object.Get();
        if (!g) return;
        Transform& tr = g->transform();
        turn->start = tr.Rotation();
        Vector3 to = point - tr.Position();
        Vector3 forward = tr.Forward();
        // Dropping the height from both directions leaves a pure turn about the vertical axis,
        // even when the point is higher or lower than the transform.
        to.y = 0;
        forward.y = 0;
        // Straight above or below, or a transform facing up or down: no horizontal turn to make.
        turn->degrees = to.SqrMagnitude() < 1e-10f || forward.SqrMagnitude() < 1e-10f
                            ? 0.0f
                            : Vector3::SignedAngle(forward, to, Vector3::Up());
    };
    t.m_state->apply = [object, turn](float e) {
        if (GameObject* g = object.Get()) {
            // The turn is multiplied on the left of the start rotation, so it happens about the
            // world's up axis and keeps any tilt the transform had. With 90 degrees to go, an e of
            // 0.5 gives the start rotation turned by 45.
            g->transform().SetRotation(Quaternion::AngleAxis(turn->degrees * e, Vector3::Up()) * turn->start);
        }
    };
    return t;
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter) {
    Tween t = Make(nullptr, CheckedDuration(duration, "Value"));
    if (!setter) Log::Error("Tween::Value: no setter; the tween only runs its timing and callback");
    // No capture is needed because `from` is given. The setter is tested at each call, since
    // calling an empty std::function throws.
    t.m_state->apply = [from, to, setter = std::move(setter)](float e) {
        if (setter) setter(Mathf::LerpUnclamped(from, to, e));
    };
    return t;
}

int Tween::KillAll(const GameObject& target, bool complete) {
    return Engine::Current().GetModule<TweenSystem>().KillTarget(target, complete);
}

int Tween::ActiveCount() {
    return Engine::Current().GetModule<TweenSystem>().ActiveCount();
}

Tween Tween::SetEase(Ease ease) const {
    if (m_state) m_state->ease = ease;
    return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
    if (m_state) {
        m_state->loops = count < 0 ? -1 : count;
        m_state->loopType = type;
        // Covers a tween that joined a sequence before its loops were set; Sequence::Accept gives
        // the warning for the opposite order.
        if (count < 0 && m_state->inSequence) {
            Log::Warning("Tween: a tween inside a sequence cannot loop forever; it plays once");
        }
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (!m_state) return *this;
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Error("Tween: delay {} refused; no delay", seconds);
        seconds = 0.0f;
    }
    m_state->delay = seconds;
    return *this;
}

Tween Tween::SetUpdate(bool unscaledTime) const {
    if (m_state) m_state->unscaled = unscaledTime;
    return *this;
}

Tween Tween::OnComplete(Action action) const {
    if (m_state) m_state->onComplete = std::move(action);
    return *this;
}

// Changes the object the state is tied to, not what is animated: the closures of Move, Scale and
// the like keep their own Ref to the original object. For Value, which starts without a target,
// this is how it gets one.
Tween Tween::SetTarget(GameObject& target) const {
    if (m_state) {
        m_state->hasTarget = true;
        m_state->target = Ref<GameObject>(target);
    }
    return *this;
}

void Tween::Kill(bool complete) const {
    if (m_state) m_state->Kill(complete);
}

}  // namespace engine
