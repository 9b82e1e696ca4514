#pragma once
// Connects the game to the analytics service and offers the game's two logging calls. Created
// with the first scene, it survives reloads; copies in later scenes destroy themselves.
//
// The app calls AmplitudeManager::Configure(settings.analytics, dataDir) once, before the first
// scene is built, with the account settings read by services/config. Without a configuration (or
// with an offline one) events still go into the local queue and the log says upload is off.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/analytics/AnalyticsClient.h"
#include "services/analytics/Properties.h"
#include "services/config/AnalyticsSettings.h"

namespace Managers {

class AmplitudeManager : public engine::Component {
public:
    /// The single manager of the run (spelled so throughout the game).
    static inline engine::Ref<AmplitudeManager> Inctance;

    /// Account settings and the data directory for the queue. `client` replaces the shared SDK
    /// client (tests, tools; it must outlive every manager that uses it); nullptr keeps the
    /// shared one. Takes effect at the next manager's Init.
    static void Configure(const services::config::AnalyticsSettings& settings,
                          const std::filesystem::path& dataDir,
                          services::analytics::AnalyticsClient* client = nullptr);
    /// Forgets the configuration (tests).
    static void ResetConfiguration();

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
