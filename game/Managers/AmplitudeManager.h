#pragma once
// Connects the game to the analytics service and offers the game's two logging calls. Created
// with the first scene, it survives reloads; copies in later scenes destroy themselves.
//
// The account settings are a scene value: the scene builder hands the manager what the run gave
// it (AnalyticsSetup: the settings services/config read and the queue's directory). Without them
// (or with offline ones) events still go into the local queue and the log says upload is off.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Managers/AnalyticsSetup.h"
#include "services/analytics/AnalyticsClient.h"
#include "services/analytics/Properties.h"

namespace Managers {

class AmplitudeManager : public engine::Component {
public:
    /// The single manager of the run (spelled so throughout the game).
    static inline engine::Ref<AmplitudeManager> Inctance;

    // Scene values
    /// The run's analytics account and queue (the API key is kept, never logged); unset: not
    /// configured, and the queue goes beside the preference store. Read by Init.
    std::optional<AnalyticsSetup> _analyticsSetup;

    /// Instance rule (surviving reloads), Init, "session_first" on a fresh installation, then
    /// "session_start".
    void Awake() override;
    /// The run's manager shuts its client down (flush, session end).
    void OnDestroy() override;

    /// Sends the event with no properties.
    void LogEvent(const std::string& eventName);
    /// Sends the event with the one property `objName` = `obj` (an integer or a string).
    void LogEvent(const std::string& eventName, const std::string& objName,
                  const services::analytics::PropertyValue& obj);
    void LogEvent(const std::string& eventName, const std::string& objName, std::int32_t obj) {
        LogEvent(eventName, objName, services::analytics::PropertyValue(std::int64_t{obj}));
    }
    void LogEvent(const std::string& eventName, const std::string& objName, const char* obj) {
        LogEvent(eventName, objName, services::analytics::PropertyValue(std::string(obj)));
    }

    /// The SDK client in use; nullptr before Init.
    services::analytics::AnalyticsClient* amplitudeClient() const { return amplitude; }

private:
    void Init();

    services::analytics::AnalyticsClient* amplitude = nullptr;
    bool m_runManager = false;
};

}  // namespace Managers
