#pragma once
// One request's worth of the queue, as the service takes it: the JSON body and the events in it.
// Stored properties are parsed back here, so a damaged row is caught, set aside and never breaks
// the whole batch. The desktop thread and the page's loop build their requests the same way.

#include <cstddef>
#include <string>
#include <vector>

#include "services/analytics/EventQueue.h"

namespace services::analytics {

struct BatchRequest {
    std::string body;                 ///< the JSON to post; empty when no event was left to send
    std::vector<StoredEvent> events;  ///< the events in `body`, in order
    bool localFault = false;          ///< damaged rows could not be set aside: wait, then try again
};

/// Builds the request for `batch`; damaged rows go aside in `queue` (at most `rejectedLimit` kept).
BatchRequest MakeBatchRequest(std::vector<StoredEvent> batch, const std::string& apiKey,
                              const std::string& deviceId, EventQueue& queue, std::size_t rejectedLimit);

/// The queue's row ids of `events`, in order.
std::vector<std::int64_t> RowIds(const std::vector<StoredEvent>& events);

}  // namespace services::analytics
