#pragma once
// What the analytics service's answer to one batch means for the queue.
//
// Answers the uploader understands:
//   2xx                         delivered: the batch is deleted
//   413                         too large: send smaller batches
//   400 {"error": "...", "rejected_insert_ids": ["..."], "rejected_indexes": [3]}
//                               the named events (by insert_id, or by index in the batch) are set
//                               aside; the others are sent again
//   400 naming none             the batch is split until the bad event is alone, then set aside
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

    /// Reads one answer; never throws, whatever the body holds.
    static ServerAnswer Classify(const HttpResult& result);
};

}  // namespace services::analytics
