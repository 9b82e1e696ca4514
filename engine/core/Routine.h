#pragma once
// Timed routines as C++20 coroutines. A routine is started on a component; its first step runs
// inside the start call; it waits with co_await on game seconds, unscaled seconds, the next frame,
// the next fixed step, the end of the frame, a condition, or another routine. It ends without
// running its remaining steps when its component's object is deactivated or destroyed.
//
//   engine::Routine Door::Open() {
//       co_await engine::WaitForSeconds(1.0f);
//       transform().SetLocalPosition(...);
//   }
//   StartCoroutine(Open());

#include <functional>
#include <memory>

#include "engine/core/Coroutine.h"

namespace engine {

class Component;
struct RoutineState;

/// Waits this many seconds of game time (stopped while the time scale is 0).
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
/// Waits this many unscaled seconds.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
/// Resumes after the next frame's Update.
struct NextFrame {};
/// Resumes after the next fixed step's physics.
struct WaitForFixedUpdate {};
/// Resumes at the end of this frame (after LateUpdate, before drawing).
struct WaitForEndOfFrame {};
/// Resumes after Update on the first frame the condition holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

enum class WaitKind { None, Seconds, Realtime, Frame, Fixed, EndOfFrame, Until, Child };

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForFixedUpdate);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
        struct ChildAwaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        /// Runs `child` on the same component and resumes when it ends.
        ChildAwaiter await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    Handle m_handle;
};

/// Names a running routine so it can be stopped or watched. Empty when nothing started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    /// True while the routine has steps left to run.
    bool IsRunning() const;
    /// Ends the routine without running its remaining steps; safe on an empty or ended handle.
    void Stop();
    bool operator==(const RoutineHandle& o) const { return m_state.lock() == o.m_state.lock(); }

private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineState> m_state;
};

}  // namespace engine
