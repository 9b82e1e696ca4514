/*
 * Turns a batch of stored events into the body to post and the matching list of events. Rows whose
 * properties cannot be used go aside in the queue before the request is returned, so the caller
 * handles only what is in the body.
 */
#include "services/analytics/BatchRequest.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace services::analytics {

BatchRequest MakeBatchRequest(std::vector<StoredEvent> batch, const std::string& apiKey,
                              const std::string& deviceId, EventQueue& queue, std::size_t rejectedLimit) {
    BatchRequest request;
    nlohmann::ordered_json json;
    json["api_key"] = apiKey;
    // This reference points into json, whose ordered members can move when a key is added, so add
    // further keys before this line.
    nlohmann::ordered_json& events = json["events"] = nlohmann::ordered_json::array();
    std::vector<std::int64_t> damaged;
    for (StoredEvent& stored : batch) {
        // The false turns exceptions off: bad text yields a discarded value. Text such as [1]
        // parses but is no object, so it counts as damaged too.
        nlohmann::ordered_json properties =
            nlohmann::ordered_json::parse(stored.event.propertiesJson, nullptr, false);
        if (properties.is_discarded() || !properties.is_object()) {
            damaged.push_back(stored.rowId);
            continue;
        }
        events.push_back({{"event_type", stored.event.eventType},
                          {"device_id", deviceId},
                          {"session_id", stored.event.sessionId},
                          {"time", stored.event.timeMs},
                          {"insert_id", stored.event.insertId},
                          {"event_properties", std::move(properties)}});
        // Moved last, because the JSON above still reads from stored.
        request.events.push_back(std::move(stored));
    }
    if (!damaged.empty()) {
        engine::Log::Warning("analytics: {} stored events have unreadable properties; they are kept aside",
                             damaged.size());
        if (!queue.SetAside(damaged, 0, "stored properties are not a JSON object", rejectedLimit)) {
            engine::Log::Error("analytics: cannot set damaged events aside ({})", queue.LastError());
            // Nothing is sent on this path; the readable events are still in the queue and can be
            // read again.
            request.events.clear();
            request.localFault = true;
            return request;
        }
    }
    // Invalid UTF-8 is replaced, where the default handler would throw.
    if (!request.events.empty())
        request.body = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return request;
}

std::vector<std::int64_t> RowIds(const std::vector<StoredEvent>& events) {
    std::vector<std::int64_t> ids;
    ids.reserve(events.size());
    for (const StoredEvent& e : events) ids.push_back(e.rowId);
    return ids;
}

}  // namespace services::analytics
