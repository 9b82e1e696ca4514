/*
 * Keeps one process-wide task list behind a mutex; posting appends under the lock, and running
 * takes the whole list and works through it unlocked.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

QueueState& State() {
    static QueueState s;
    return s;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> task) {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

void MainThreadQueue::RunPending() {
    QueueState& s = State();
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(s.mutex);
        // Swapping first lets a running task call Post without deadlocking on the mutex; what it
        // posts lands in the emptied list.
        run.swap(s.tasks);
    }
    for (auto& task : run) {
        // Caught per task, so one that throws does not stop those after it.
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error("main-thread task threw: {}", e.what());
        } catch (...) {
            Log::Error("main-thread task threw an unknown exception");
        }
    }
}

void MainThreadQueue::Clear() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    s.tasks.clear();
}

}  // namespace engine
