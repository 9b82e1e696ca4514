#pragma once
// What the uploader does with the service's answer to one request: deletes delivered events, sets
// refused ones aside (the key redacted from the answer kept with them), adjusts the batch size
// and says how long to wait before the next attempt. The desktop thread and the page's loop share
// it, so both follow the same rules and write the same log lines.

#include <chrono>
#include <string>

#include "services/analytics/BatchRequest.h"
#include "services/analytics/HttpPoster.h"
#include "services/analytics/UploadPolicy.h"

namespace services::analytics {

class BatchRules;

struct AnswerContext {
    EventQueue& queue;
    BatchRules& rules;
    const UploadPolicy& policy;
    const std::string& apiKey;
    bool logging = false;         ///< the client's diagnostic switch
    bool stopping = false;        ///< a failure while stopping is no reason to back off
    const char* keyRefusedUntil;  ///< "the next run", "the next visit": when upload starts again
};

struct AnswerEffect {
    std::chrono::milliseconds wait{0};  ///< before the next attempt; zero to go on at once
    bool keyRefused = false;            ///< the service refused the key: upload stops
};

AnswerEffect ApplyAnswer(const AnswerContext& context, const BatchRequest& request, const HttpResult& result);

}  // namespace services::analytics
