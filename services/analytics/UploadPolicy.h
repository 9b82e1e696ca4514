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
    std::size_t growAfterDeliveries = 3;    ///< deliveries in a row before a shrunk batch doubles again
    std::size_t tooLargeTries = 5;          ///< 413s in a row, with backoff, before one event is set aside
    std::size_t maxEventBytes = 32u << 10;  ///< a one-event request above this is set aside on its first 413
    std::size_t maxStoredAnswerBytes = 4096;  ///< of the service's answer kept with a set-aside event
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds requestTimeout{15000};
};

}  // namespace services::analytics
