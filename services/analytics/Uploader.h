#pragma once
// The uploader thread: reads the oldest events from its own connection to the queue, posts them in
// batches and acts on the answer (see ServerAnswer.h). It touches nothing of the engine but the
// log and the queue file.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/analytics/UploadPolicy.h"

namespace services::analytics {

class BatchRules;
class EventQueue;
class HttpPoster;
struct StoredEvent;

class Uploader {
public:
    struct Config {
        std::filesystem::path queuePath;
        std::string apiKey;
        std::string url;
        std::string deviceId;
        UploadPolicy policy;
    };

    /// `logging` is the client's diagnostic switch; it must outlive the uploader.
    Uploader(Config config, const std::atomic<bool>& logging);
    /// Stops the thread (see Stop).
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    /// Starts the thread; call once.
    void Start();
    /// Tells the thread that events were queued; any thread, cheap.
    void Notify();
    /// Blocks until every event queued before the call is delivered or set aside (true), or until
    /// no progress is possible before `deadline` (a backoff wait beyond it, a refused key) or the
    /// deadline passes (false). Any thread but the uploader's.
    bool Flush(std::chrono::steady_clock::time_point deadline);
    /// Ends the request in flight at once and joins the thread; undelivered events stay queued.
    void Stop();
    /// True once the service refused the key in this run.
    bool KeyRefused() const { return m_keyRefused.load(); }

private:
#if defined(__EMSCRIPTEN__)
    // In a page there is no thread: the main loop's timers and the browser's fetch run the same
    // rules (web/PageUploader.cpp).
    struct PageLoop;
    std::shared_ptr<PageLoop> m_page;
#endif
    void Run();
    // Posts one batch and applies the answer; returns the wait before the next attempt (zero to
    // go on at once).
    std::chrono::milliseconds Send(EventQueue& queue, HttpPoster& poster, BatchRules& rules,
                                   std::vector<StoredEvent> batch);
    void Settle(std::uint64_t generation, bool drained);
    bool Logging() const {
        return m_logging.load(std::memory_order_relaxed);
    }

    Config m_config;
    const std::atomic<bool>& m_logging;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_keyRefused{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;     // to the thread: new events, a flush, stop
    std::condition_variable m_settled;  // from the thread: caught up with a generation
    std::uint64_t m_generation = 0;     // bumped by every Notify and Flush
    std::uint64_t m_settledGeneration = 0;
    bool m_lastSettleDrained = false;
    bool m_flushing = false;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_stop = false;
    bool m_finished = false;
    std::thread m_thread;
};

}  // namespace services::analytics
