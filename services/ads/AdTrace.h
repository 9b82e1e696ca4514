#pragma once
// The `ad` lines of the run trace: one for every SDK call (with its outcome), every callback
// and every tap on an overlay, each naming the unit. Never carries the SDK key.

#include <string>

#include <nlohmann/json.hpp>

namespace services::ads {

class AdTrace {
public:
    /// {"call": name, "unit": unit, "outcome": outcome} plus `extra` fields.
    static void Call(const std::string& name, const std::string& unitId, const std::string& outcome,
                     const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());
    /// {"callback": name, "unit": unit, "outcome": outcome} plus `extra` fields.
    static void Callback(const std::string& name, const std::string& unitId, const std::string& outcome,
                         const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());
    /// {"action": name, "unit": unit, "outcome": outcome}: what the player did on an overlay.
    static void Action(const std::string& name, const std::string& unitId, const std::string& outcome);
};

}  // namespace services::ads
