#pragma once
// What the analytics service's answer to one batch means for the queue.
//
// Answers the uploader understands:
//   2xx {"code": 200, "events_ingested": n}
//                               delivered when n is at least the batch's size: the batch is
//                               deleted
//   2xx that confirms less, or has no such count (a proxy's page, an empty body)
//                               not known to be delivered: tried again later, with backoff (the
//                               service drops a repeat by insert_id, so resending is safe)
//   413                         too large: send smaller batches
//   400 {"error": "...", "rejected_insert_ids": ["..."], "rejected_indexes": [3]}
//                               the named events (by insert_id, or by index in the batch) are set
//                               aside; the others are sent again
//   400 naming none             a failure of the request (an HTML page from a proxy says nothing
//                               about the events): tried again later, with backoff; nothing is
//                               set aside
//   401, 403, or 400 with "invalid_api_key"
//                               the key is refused: upload stops for this run, nothing is lost
//   408, 429, 5xx, no answer    try again later, with backoff
//   anything else               try again later, with backoff

#include <cstddef>
#include <string>
#include <vector>

#include "services/analytics/HttpPoster.h"

namespace services::analytics {

struct ServerAnswer {
    enum class Kind { Delivered, TooLarge, Refused, KeyRefused, RetryLater };

    Kind kind = Kind::RetryLater;
    std::vector<std::string> rejectedInsertIds;  ///< Refused: the events named by insert_id
    std::vector<std::size_t> rejectedIndexes;    ///< Refused: the events named by batch position
    /// RetryLater after an answer that arrived but does not say what became of the events: why,
    /// in words that hold nothing of the body (empty for the other kinds and for no answer).
    std::string unclear;

    /// Reads the answer to a batch of `sentEvents` events; never throws, whatever the body holds.
    static ServerAnswer Classify(const HttpResult& result, std::size_t sentEvents);
};

}  // namespace services::analytics
