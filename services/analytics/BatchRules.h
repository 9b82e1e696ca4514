#pragma once
// What the service's answer to one batch means for the next request: how many events it may
// carry, how long to wait, and when a single event is given up on. Every uploader (the curl thread
// on desktop, fetch in the browser) keeps one of these, so the rules for 413, 429, 5xx and network
// errors live here and nowhere else.
//
//   2xx              the wait resets; after growAfterDeliveries in a row a shrunk batch doubles
//                    again, up to maxBatchEvents, so a burst of 413s costs nothing for good
//   413, many        the batch halves and goes again at once
//   413, one event   tried again with backoff; set aside only after tooLargeTries 413s in a row,
//                    or at once when its request is above maxEventBytes (it can never fit)
//   400 naming none, a 2xx that does not confirm the batch, 429, 5xx, no answer
//                    everything stays queued; waits double with jitter up to backoffCap

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "services/analytics/Backoff.h"
#include "services/analytics/UploadPolicy.h"

namespace services::analytics {

class BatchRules {
public:
    /// What to do with the events of a batch the service refused as too large.
    struct TooLargeStep {
        bool setAside = false;              ///< give up on the (single) event
        std::chrono::milliseconds wait{0};  ///< before the next request
    };

    /// `seed` drives the backoff's jitter.
    BatchRules(const UploadPolicy& policy, std::uint64_t seed);

    /// Events the next request may carry (at least 1).
    std::size_t Limit() const;
    /// The limit learnt from 413s (what Limit() returns, without its floor of 1).
    std::size_t BatchLimit() const { return m_batchLimit; }

    /// A 2xx for `events` events.
    void Delivered(std::size_t events);
    /// A 413 for a batch of `events` events whose request body was `bodyBytes` long; for one event,
    /// `rowId` names it so that only 413s of that same event count towards giving up.
    TooLargeStep TooLarge(std::size_t events, std::int64_t rowId, std::size_t bodyBytes);
    /// A 400 that names the events it refuses: the service works, so the wait resets.
    void Answered() { m_backoff.Reset(); }
    /// 429, 5xx, a timeout, no connection, or an answer that says nothing of the events (a 400
    /// naming none, a 2xx that does not confirm them): the wait before trying again.
    std::chrono::milliseconds RetryLater() { return m_backoff.Next(); }
    /// A local fault (the queue file): the wait before trying again.
    std::chrono::milliseconds LocalFault() { return m_backoff.Next(); }
    /// Failed attempts since the last success.
    int Failures() const { return m_backoff.Failures(); }

private:
    UploadPolicy m_policy;
    std::size_t m_max;
    std::size_t m_batchLimit;  // lowered by 413s, raised again by deliveries
    std::size_t m_deliveredInRow = 0;
    std::int64_t m_tooLargeRow = -1;  // the single event the 413 strikes are for
    std::size_t m_tooLargeStrikes = 0;
    Backoff m_backoff;
};

}  // namespace services::analytics
