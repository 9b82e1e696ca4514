/*
 * Connects a coroutine's co_await expressions to the scheduler. Each await writes what the routine
 * waits for into its RoutineState and suspends; the scheduler later reads that record to decide
 * when to resume. Awaiting another routine starts it at once through the scheduler. Routine owns
 * its coroutine frame until Release, while RoutineHandle only watches the state.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::suspend_always SetWait(RoutineState* state, WaitKind kind, double until = 0) {
    if (state) {
        state->wait = kind;
        state->until = until;
        // Frame and serial record when the wait began, which lets the scheduler refuse to resume
        // it too early.
        state->frame = Time::FrameCount();
        state->serial = state->scheduler->Serial();
    }
    return {};
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Rethrowing the exception in flight is how its type is recovered; one not derived from
        // std::exception keeps the default text.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (state && state->owner && !state->ownerLife.expired()) {
        Engine::ReportException(*state->owner, "a routine", what.c_str());
    } else {
        Log::Error("exception in a routine: {}", what);
    }
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    return SetWait(state, WaitKind::Seconds, Time::Now() + double(w.seconds));
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    return SetWait(state, WaitKind::Realtime, Time::UnscaledNow() + double(w.seconds));
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    return SetWait(state, WaitKind::Frame);
}
std::suspend_always Routine::promise_type::await_transform(WaitForFixedUpdate) {
    return SetWait(state, WaitKind::Fixed);
}
std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    return SetWait(state, WaitKind::EndOfFrame);
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    SetWait(state, WaitKind::Until);
    if (state) state->condition = std::move(w.condition);
    return {};
}
Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine child) {
    if (!state) return {true};
    // This runs the child's first step before returning. If the child ends there, StartChild sets
    // the wait back to None and the parent carries on without suspending.
    state->scheduler->StartChild(*state, std::move(child));
    // A child that ended in its first step does not suspend the parent.
    return {state->wait != WaitKind::Child};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far must be destroyed before its handle is overwritten, or it would
        // leak.
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

bool RoutineHandle::IsRunning() const {
    auto s = m_state.lock();
    return s && !s->finished && !s->stopped;
}

void RoutineHandle::Stop() {
    auto s = m_state.lock();
    // A live state is held by its scheduler, so the scheduler is alive too.
    if (s && s->scheduler) s->scheduler->Stop(*s);
}

}  // namespace engine
