/*
 * Owns started coroutines and decides when each one runs. Start and StartChild take over a
 * coroutine frame and run its first step at once; later steps come from Resume, which walks the
 * states for one kind of pass and steps those that Due accepts. A child that ends resumes its
 * waiting parent directly. Frames are destroyed as routines end or stop, but their states stay in
 * the list until Compact, because steps can nest and the list may be in use further up the stack.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    state->scheduler = this;
    state->owner = &owner;
    state->ownerLife = owner.LifeToken();
    h.promise().state = state.get();
    m_states.push_back(state);
    // The handle is made before the first step, so it is valid even if the routine ends there; it
    // then reports not running.
    RoutineHandle handle{state};
    Step(state);
    return handle;
}

void RoutineScheduler::StartChild(RoutineState& parent, Routine child) {
    Routine::Handle h = child.Release();
    if (!h) return;
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    state->scheduler = this;
    state->owner = parent.owner;
    state->ownerLife = parent.ownerLife;
    h.promise().state = state.get();
    // The parent is running, so find its shared state to link both ways.
    for (auto& s : m_states) {
        if (s.get() == &parent) state->parent = s;
    }
    parent.wait = WaitKind::Child;
    parent.child = state;
    m_states.push_back(state);
    Step(state);
    // The child ended while the parent was still inside its own step, so Finish left the parent
    // alone and the link is undone here.
    if (state->finished && parent.child == state) {
        parent.child.reset();
        parent.wait = WaitKind::None;
    }
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& state) {
    if (state->finished || state->stopped || state->running) return;
    // Steps nest when a routine starts another, so the outer one is restored afterwards.
    RoutineState* previous = m_current;
    m_current = state.get();
    state->running = true;
    state->wait = WaitKind::None;
    ++m_depth;
    state->handle.resume();
    --m_depth;
    state->running = false;
    m_current = previous;
    if (state->stopped) {
        // Stopped from inside its own step (its object was switched off): end it now.
        state->handle.destroy();
        state->finished = true;
        return;
    }
    if (state->handle.done()) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    state->finished = true;
    state->handle.destroy();
    auto parent = state->parent.lock();
    // A running parent must not be resumed again; it is still inside StartChild, which handles
    // this case.
    if (parent && parent->child == state && parent->wait == WaitKind::Child && !parent->running) {
        parent->child.reset();
        Step(parent);
    }
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.finished || state.stopped) return;
    state.stopped = true;
    // The child works on behalf of this routine, so it ends too, and so on down the chain.
    if (state.child) Stop(*state.child);
    // A frame cannot be destroyed while it executes; a running one is left for Step to end once it
    // suspends.
    if (!state.running) {
        state.handle.destroy();
        state.finished = true;
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    // Called for every component of a scene being unloaded, so no shared state is copied here.
    // Stopping never adds or removes states (removal waits for Compact), so the index stays valid.
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        RoutineState& s = *m_states[i];
        // Children share their parent's owner and may be reached twice; the second Stop returns
        // early.
        if (s.owner == &owner) Stop(s);
    }
}

bool RoutineScheduler::Due(const RoutineState& s, WaitKind kind, std::uint64_t passSerial) const {
    if (s.finished || s.stopped || s.running || s.ownerLife.expired()) return false;
    if (s.owner->IsDestroyRequested()) return false;
    const std::int64_t frame = Time::FrameCount();
    // The Frame pass serves four kinds of wait. A Child wait is due in no pass, since Finish
    // resumes it.
    switch (kind) {
        case WaitKind::Frame:
            switch (s.wait) {
                case WaitKind::Frame:
                    return s.frame < frame;
                case WaitKind::Seconds:
                    // A wait begun in frame 10 resumes in frame 11 at the earliest, even with zero
                    // seconds.
                    return s.frame < frame && Time::Now() >= s.until;
                case WaitKind::Realtime:
                    return s.frame < frame && Time::UnscaledNow() >= s.until;
                case WaitKind::Until:
                    // The serial is tested first, so a condition is not called in the pass that
                    // recorded it: serial 7 is not due in pass 7, but is in pass 8.
                    return s.serial < passSerial && (!s.condition || s.condition());
                default:
                    return false;
            }
        case WaitKind::Fixed:
            return s.wait == WaitKind::Fixed && s.serial < passSerial;
        case WaitKind::EndOfFrame:
            return s.wait == WaitKind::EndOfFrame && s.serial < passSerial;
        default:
            return false;
    }
}

void RoutineScheduler::Resume(WaitKind kind) {
    std::uint64_t pass = NextSerial();
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        // A copy, because the step may start routines and reallocate the list under a reference.
        auto s = m_states[i];
        if (Due(*s, kind, pass)) Step(s);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // Erasing during a step would shift the entries that an outer loop is still indexing.
    if (m_depth > 0) return;
    for (auto& s : m_states) {
        // Routines whose owner is gone end here without running their remaining steps.
        if (!s->finished && !s->running && s->ownerLife.expired()) {
            s->handle.destroy();
            s->finished = true;
        }
    }
    std::erase_if(m_states, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

void RoutineScheduler::Clear() {
    for (auto& s : m_states) {
        if (!s->finished && !s->running) {
            s->handle.destroy();
            s->finished = true;
            s->stopped = true;
        }
    }
    m_states.clear();
}

// A parent waiting on a child counts as well, so such a pair gives 2.
std::size_t RoutineScheduler::RunningCount() const {
    return std::size_t(
        std::count_if(m_states.begin(), m_states.end(),
                      [](const std::shared_ptr<RoutineState>& s) { return !s->finished && !s->stopped; }));
}

}  // namespace engine
