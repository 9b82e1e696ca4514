#pragma once
// Runs the routines of one engine: resumes them at the points of the frame their waits name and
// ends them with their component.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class RoutineScheduler;

struct RoutineState {
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;  // the engine's scheduler that runs it
    Component* owner = nullptr;
    std::weak_ptr<const void> ownerLife;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;    // frame the wait was set in
    std::uint64_t serial = 0;  // resume pass the wait was set in
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

class RoutineScheduler {
public:
    ~RoutineScheduler();

    /// Starts `routine` on `owner`, running its first step now.
    RoutineHandle Start(Component& owner, Routine routine);
    /// Starts a child for the routine whose promise is `parent`; the parent waits for it.
    void StartChild(RoutineState& parent, Routine child);
    /// Resumes every routine whose wait of `kind` is over.
    void Resume(WaitKind kind);
    /// Ends every routine of `owner` without running more steps.
    void StopAll(const Component& owner);
    void Stop(RoutineState& state);
    /// Ends every routine.
    void Clear();
    /// The routine whose step is running now (nullptr outside routines).
    RoutineState* Current() const { return m_current; }
    std::size_t RunningCount() const;
    std::uint64_t NextSerial() { return ++m_serial; }
    std::uint64_t Serial() const { return m_serial; }

private:
    void Step(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    bool Due(const RoutineState& s, WaitKind kind, std::uint64_t passSerial) const;
    void Compact();

    std::vector<std::shared_ptr<RoutineState>> m_states;
    RoutineState* m_current = nullptr;
    std::uint64_t m_serial = 0;
    int m_depth = 0;
};

}  // namespace engine
