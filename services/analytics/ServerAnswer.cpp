/*
 * Turns one HTTP result into a verdict for the queue. The status picks the kind, and only a 400
 * has its body read, for a refused key and for the events it names. A status without a branch of
 * its own, such as 404 or 503, keeps the default RetryLater.
 */
#include "services/analytics/ServerAnswer.h"

#include <nlohmann/json.hpp>

namespace services::analytics {

namespace {

constexpr const char* kInvalidKey = "invalid_api_key";

void ReadNamedEvents(const nlohmann::json& body, ServerAnswer& answer) {
    if (!body.is_object()) return;
    auto ids = body.find("rejected_insert_ids");
    if (ids != body.end() && ids->is_array())
        for (const auto& id : *ids)
            if (id.is_string()) answer.rejectedInsertIds.push_back(id.get<std::string>());
    auto indexes = body.find("rejected_indexes");
    // Only non-negative integers count: from [3, -1, 2.5] just the 3 is kept.
    if (indexes != body.end() && indexes->is_array())
        for (const auto& index : *indexes)
            if (index.is_number_unsigned()) answer.rejectedIndexes.push_back(index.get<std::size_t>());
}

}  // namespace

ServerAnswer ServerAnswer::Classify(const HttpResult& result) {
    ServerAnswer answer;
    const long status = result.status;
    if (!result.transportError.empty() || status == 0) return answer;  // RetryLater
    if (status >= 200 && status < 300) {
        answer.kind = Kind::Delivered;
    } else if (status == 401 || status == 403) {
        answer.kind = Kind::KeyRefused;
    } else if (status == 413) {
        answer.kind = Kind::TooLarge;
    } else if (status == 400) {
        // With exceptions off, bad JSON gives a discarded value instead of a throw; the answer is
        // then Refused with no events named.
        nlohmann::json body = nlohmann::json::parse(result.body, nullptr, false);
        // Searches the raw text, so the marker also counts in a body that is not valid JSON, for
        // instance one cut at 64 KiB.
        if (result.body.find(kInvalidKey) != std::string::npos) {
            answer.kind = Kind::KeyRefused;
        } else {
            answer.kind = Kind::Refused;
            if (!body.is_discarded()) ReadNamedEvents(body, answer);
        }
    }
    return answer;
}

}  // namespace services::analytics
