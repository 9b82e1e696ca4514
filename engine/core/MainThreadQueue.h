#pragma once
// Work posted from any thread and run on the main thread at the start of the next frame. This is
// how the analytics uploader, the ad network and the mixer hand results back to game code.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    /// Queues `task`; safe from any thread.
    static void Post(std::function<void()> task);
    /// Runs everything queued so far, in order; main thread only. Tasks posted while running wait
    /// for the next call.
    static void RunPending();
    /// Drops every queued task (used when an engine is torn down).
    static void Clear();
};

}  // namespace engine
