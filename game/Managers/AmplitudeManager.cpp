/*
 * Passes game events to an analytics client that one surviving manager sets up and shuts down.
 * Configure stores the settings in static state, Awake claims the instance and runs Init, and Init
 * picks the client from that state. After that both LogEvent forms forward to the client.
 * Configure has to run before the first manager awakes, because Init reads the settings once.
 */
#include "game/Managers/AmplitudeManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"

namespace Managers {

namespace {

struct Configuration {
    bool configured = false;
    services::config::AnalyticsSettings settings;
    std::filesystem::path dataDir;
    services::analytics::AnalyticsClient* client = nullptr;
};

// Built on first use, so it is ready before any manager exists and does not depend on a scene.
Configuration& Config() {
    static Configuration config;
    return config;
}

}  // namespace

void AmplitudeManager::Configure(const services::config::AnalyticsSettings& settings,
                                 const std::filesystem::path& dataDir,
                                 services::analytics::AnalyticsClient* client) {
    Configuration& c = Config();
    c.configured = true;
    c.settings = settings;
    c.dataDir = dataDir;
    // Settings and path are copied, but the client is only pointed to and stays owned by the
    // caller.
    c.client = client;
}

void AmplitudeManager::ResetConfiguration() {
    Config() = Configuration{};
}

void AmplitudeManager::Awake() {
    if (Inctance) {
        Destroy(&gameObject());
        // Leaving here keeps m_runManager false, so the OnDestroy of this copy does not shut down
        // the client the first manager is using.
        return;
    }
    Inctance = this;
    m_runManager = true;
    DontDestroyOnLoad(gameObject());
    // Must come before the events below, which use the client pointer without a check.
    Init();
    // Only the presence of the key counts, not its value; storing it makes later runs skip the
    // first-session event.
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::FIRST_SESSION)) {
        engine::PlayerPrefs::SetInt(Constants::Prefs::FIRST_SESSION, 0);
        amplitude->LogEvent(Constants::Amplitude::EVENT_SESSION_FIRST);
    }
    amplitude->LogEvent(Constants::Amplitude::EVENT_SESSION_START);
}

void AmplitudeManager::Init() {
    const Configuration& c = Config();
    amplitude = c.client ? c.client : &services::analytics::AnalyticsClient::Instance();
    // A configured path is kept even when empty; the preference store's folder stands in only when
    // there is no configuration.
    std::filesystem::path dataDir = c.dataDir;
    if (!c.configured) {
        // Keep the queue beside the preference store; with neither, events wait in memory.
        dataDir = engine::PlayerPrefs::Store().FilePath().parent_path();
        engine::Log::Warning(
            "AmplitudeManager: analytics was not configured; events are only queued locally");
    } else if (!c.settings.online) {
        engine::Log::Info("AmplitudeManager: analytics is offline ({}); events are only queued locally",
                          c.settings.offlineReason);
    }
    const bool online = c.configured && c.settings.online;
    amplitude->SetServerUrl(online ? c.settings.endpoint : std::string());
    amplitude->SetLogging(true);
    amplitude->TrackSessionEvents(true);
    if (dataDir.empty()) {
        engine::Log::Warning(
            "AmplitudeManager: no data directory for the analytics queue; events stay in memory");
        // The client keeps the settings made above, but its own Init is not called.
        return;
    }
    amplitude->Init(online ? c.settings.apiKey : std::string(), dataDir);
}

void AmplitudeManager::OnDestroy() {
    if (m_runManager && amplitude) amplitude->Shutdown();
}

void AmplitudeManager::LogEvent(const std::string& eventName) {
    // Events logged before Init has chosen a client are dropped, not kept for later.
    if (amplitude) amplitude->LogEvent(eventName);
}

void AmplitudeManager::LogEvent(const std::string& eventName, const std::string& objName,
                                const services::analytics::PropertyValue& obj) {
    if (!amplitude) return;
    services::analytics::Properties properties;
    properties.emplace(objName, obj);
    amplitude->LogEvent(eventName, properties);
}

}  // namespace Managers
