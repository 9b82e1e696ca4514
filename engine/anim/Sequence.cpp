/*
 * Builds a timeline in a shared TweenState whose items each hold a start time and another
 * TweenState. Append, Join and Insert first pass the tween through Accept, which claims it for the
 * sequence, and then Place it at a time they choose. Because the methods are const and return a
 * copy of the handle, a chain of calls keeps editing the same state.
 */
#include "engine/anim/Sequence.h"

#include <cmath>

#include "engine/anim/TweenSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

float CheckedSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
    Log::Error("Sequence::{}: {} is not a usable number of seconds; using 0", what, seconds);
    return 0.0f;
}

}  // namespace

Sequence Sequence::Create() {
    auto state = std::make_shared<TweenState>();
    state->kind = TweenState::Kind::Sequence;
    state->createdFrame = Time::FrameCount();
    Engine::Current().GetModule<TweenSystem>().Add(state);
    return Sequence(state);
}

// Success has a side effect: the tween is marked as owned, so a caller must follow it with Place
// or the tween is left in no timeline. It also guarantees a non-null m_state to the code after it.
bool Sequence::Accept(const Tween& tween, const char* how) const {
    if (!m_state) return false;
    const std::shared_ptr<TweenState>& s = tween.m_state;
    const char* why = nullptr;
    if (!s)
        why = "it is empty";
    else if (s == m_state)
        why = "it is this sequence";
    else if (s->inSequence)
        why = "it already sits in a sequence";
    else if (s->started || s->Done())
        why = "it has already played";
    if (why) {
        Log::Error("Sequence::{}: tween refused because {}", how, why);
        return false;
    }
    if (s->loops < 0) Log::Warning("Sequence::{}: a tween looping forever plays once inside a sequence", how);
    // From now on the sequence steps it; the tween system drops it from its own list.
    s->inSequence = true;
    return true;
}

void Sequence::Place(double start, const std::shared_ptr<TweenState>& item) const {
    m_state->items.push_back(TweenState::Item{start, item});
}

Sequence Sequence::Append(const Tween& tween) const {
    if (!Accept(tween, "Append")) return *this;
    // The length is read before placing, or the new tween would count towards its own start. After
    // a first tween of 0.1 seconds, the second starts at 0.1, and a Join after that also uses 0.1.
    const double start = m_state->TimelineLength();
    m_state->lastStart = start;
    Place(start, tween.m_state);
    return *this;
}

Sequence Sequence::Join(const Tween& tween) const {
    if (!Accept(tween, "Join")) return *this;
    Place(m_state->lastStart, tween.m_state);
    return *this;
}

Sequence Sequence::Insert(float seconds, const Tween& tween) const {
    if (!Accept(tween, "Insert")) return *this;
    // Leaves lastStart alone, so a later Join still lines up with the last Append. An unusable
    // time places the tween at 0.
    Place(CheckedSeconds(seconds, "Insert"), tween.m_state);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (!m_state) return *this;
    m_state->intervalEnd = m_state->TimelineLength() + CheckedSeconds(seconds, "AppendInterval");
    return *this;
}

Sequence Sequence::AppendCallback(Action action) const {
    if (!m_state) return *this;
    // The callback is an item of its own kind that carries the action in onComplete. It is not
    // added to the TweenSystem, and it does not move lastStart, so a Join after it still starts
    // with the last appended tween.
    auto call = std::make_shared<TweenState>();
    call->kind = TweenState::Kind::Callback;
    call->inSequence = true;
    call->onComplete = std::move(action);
    Place(m_state->TimelineLength(), call);
    return *this;
}

Sequence Sequence::SetLoops(int count) const {
    // Any negative count is stored as -1.
    if (m_state) m_state->loops = count < 0 ? -1 : count;
    return *this;
}

Sequence Sequence::SetDelay(float seconds) const {
    if (m_state) m_state->delay = CheckedSeconds(seconds, "SetDelay");
    return *this;
}

Sequence Sequence::SetUpdate(bool unscaledTime) const {
    if (m_state) m_state->unscaled = unscaledTime;
    return *this;
}

Sequence Sequence::OnComplete(Action action) const {
    if (m_state) m_state->onComplete = std::move(action);
    return *this;
}

Sequence Sequence::SetTarget(GameObject& target) const {
    if (m_state) {
        m_state->hasTarget = true;
        m_state->target = Ref<GameObject>(target);
    }
    return *this;
}

void Sequence::Kill(bool complete) const {
    if (m_state) m_state->Kill(complete);
}

}  // namespace engine
