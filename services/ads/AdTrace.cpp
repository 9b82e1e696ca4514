/*
 * Turns ad calls, callbacks and player actions into JSON trace records, the three entry points
 * differing in the key that holds the name.
 */
#include "services/ads/AdTrace.h"

#include "engine/core/Trace.h"

namespace services::ads {
namespace {

void Emit(const char* kind, const std::string& name, const std::string& unitId, const std::string& outcome,
          const nlohmann::ordered_json& extra) {
    // Leaves before any JSON line is built when tracing is off.
    if (!engine::Trace::Enabled()) return;
    nlohmann::ordered_json line;
    line[kind] = name;
    line["unit"] = unitId;
    line["outcome"] = outcome;
    // Extras join the top level after the fixed fields, so "network" becomes a sibling of
    // "outcome"; an extra called "unit" would overwrite the unit.
    for (const auto& [key, value] : extra.items()) line[key] = value;
    engine::Trace::Emit("ad", line);
}

}  // namespace

void AdTrace::Call(const std::string& name, const std::string& unitId, const std::string& outcome,
                   const nlohmann::ordered_json& extra) {
    Emit("call", name, unitId, outcome, extra);
}

void AdTrace::Callback(const std::string& name, const std::string& unitId, const std::string& outcome,
                       const nlohmann::ordered_json& extra) {
    Emit("callback", name, unitId, outcome, extra);
}

void AdTrace::Action(const std::string& name, const std::string& unitId, const std::string& outcome) {
    Emit("action", name, unitId, outcome, nlohmann::ordered_json::object());
}

}  // namespace services::ads
