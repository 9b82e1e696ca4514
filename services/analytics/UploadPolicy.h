#pragma once
// The numbers behind the queue and the uploader. The defaults are what the game ships with; tests
// shrink the waits so that backoff and flushing run in milliseconds.

#include <chrono>
#include <cstddef>

namespace services::analytics {

/// Limits and waits of one client. Every duration must be positive except batchDelay (0 sends
/// whatever is queued at once).
struct UploadPolicy {
    std::size_t maxBatchEvents = 100;              ///< events in one request, before any 413 shrinks it
    std::size_t queueLimit = 10000;                ///< stored events; the oldest go first beyond it
    std::size_t rejectedLimit = 10000;             ///< events kept aside; the oldest go first beyond it
    std::chrono::milliseconds backoffBase{1000};   ///< first wait after a failed upload
    std::chrono::milliseconds backoffCap{300000};  ///< longest wait between attempts
    std::chrono::milliseconds batchDelay{1000};    ///< wait for more events before a short batch
    std::chrono::milliseconds flushTimeout{2000};  ///< longest Shutdown waits for the queue to drain
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds requestTimeout{15000};
};

}  // namespace services::analytics
