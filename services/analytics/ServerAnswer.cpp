#include "services/analytics/ServerAnswer.h"

#include <cstdint>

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

/// A success answer counts the events the service took; only a count that covers the whole batch
/// confirms it. Anything else (a proxy's page, an empty body, a smaller count) leaves the batch
/// queued, since a repeat costs nothing and a batch deleted unseen is lost for good.
void ReadConfirmation(const HttpResult& result, std::size_t sentEvents, ServerAnswer& answer) {
    const std::string status = "HTTP " + std::to_string(result.status);
    const nlohmann::json body = nlohmann::json::parse(result.body, nullptr, false);
    const auto count = body.is_object() ? body.find("events_ingested") : body.end();
    if (count == body.end() || !count->is_number_unsigned()) {
        answer.unclear = status + " without the count of events the service took";
        return;
    }
    const auto taken = count->get<std::uint64_t>();
    if (taken < sentEvents) {
        answer.unclear =
            status + " confirming " + std::to_string(taken) + " of " + std::to_string(sentEvents) + " events";
        return;
    }
    answer.kind = ServerAnswer::Kind::Delivered;
}

}  // namespace

ServerAnswer ServerAnswer::Classify(const HttpResult& result, std::size_t sentEvents) {
    ServerAnswer answer;
    const long status = result.status;
    if (!result.transportError.empty() || status == 0) return answer;  // RetryLater
    if (status >= 200 && status < 300) {
        ReadConfirmation(result, sentEvents, answer);
    } else if (status == 401 || status == 403) {
        answer.kind = Kind::KeyRefused;
    } else if (status == 413) {
        answer.kind = Kind::TooLarge;
    } else if (status == 400) {
        if (result.body.find(kInvalidKey) != std::string::npos) {
            answer.kind = Kind::KeyRefused;
            return answer;
        }
        const nlohmann::json body = nlohmann::json::parse(result.body, nullptr, false);
        if (!body.is_discarded()) ReadNamedEvents(body, answer);
        if (answer.rejectedInsertIds.empty() && answer.rejectedIndexes.empty())
            answer.unclear = "HTTP 400 naming no event";
        else
            answer.kind = Kind::Refused;
    }
    return answer;
}

}  // namespace services::analytics
