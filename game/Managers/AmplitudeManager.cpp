/*
 * Picks an analytics client, configures it and forwards the game's events to it. Awake claims
 * Inctance and runs Init, which sets amplitude; both LogEvent overloads send through that pointer,
 * and OnDestroy shuts the client down.
 */
#include "game/Managers/AmplitudeManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"

namespace Managers {

void AmplitudeManager::Awake() {
    if (Inctance) {
        Destroy(&gameObject());
        return;
    }
    Inctance = this;
    // Stays false on a copy that returned above, so destroying the copy does not shut down the
    // client in OnDestroy.
    m_runManager = true;
    DontDestroyOnLoad(gameObject());
    // Must precede the events below, which use amplitude without a null check.
    Init();
    // The key's presence is the mark; the stored 0 is not read here.
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::FIRST_SESSION)) {
        engine::PlayerPrefs::SetInt(Constants::Prefs::FIRST_SESSION, 0);
        amplitude->LogEvent(Constants::Amplitude::EVENT_SESSION_FIRST);
    }
    amplitude->LogEvent(Constants::Amplitude::EVENT_SESSION_START);
}

void AmplitudeManager::Init() {
    const std::optional<AnalyticsSetup>& setup = _analyticsSetup;
    amplitude = setup && setup->client ? setup->client : &services::analytics::AnalyticsClient::Instance();
    std::filesystem::path dataDir = setup ? setup->dataDir : std::filesystem::path();
    if (!setup) {
        // Keep the queue beside the preference store; with neither, events wait in memory.
        dataDir = engine::PlayerPrefs::Store().FilePath().parent_path();
        engine::Log::Warning(
            "AmplitudeManager: analytics was not configured (the scene gave no _analyticsSetup; the "
            "scene builder passes the run's); events are only queued locally");
    } else if (!setup->settings.online) {
        engine::Log::Info("AmplitudeManager: analytics is offline ({}); events are only queued locally",
                          setup->settings.offlineReason);
    }
    // Also false without a setup, so the conditionals below never dereference an empty optional.
    const bool online = setup && setup->settings.online;
    amplitude->SetServerUrl(online ? setup->settings.endpoint : std::string());
    amplitude->SetLogging(true);
    amplitude->TrackSessionEvents(true);
    if (dataDir.empty()) {
        engine::Log::Warning(
            "AmplitudeManager: no data directory for the analytics queue; events stay in memory");
        // Skips the client's Init, yet amplitude is already set, so LogEvent still reaches the
        // client.
        return;
    }
    amplitude->Init(online ? setup->settings.apiKey : std::string(), dataDir);
}

void AmplitudeManager::OnDestroy() {
    if (m_runManager && amplitude) amplitude->Shutdown();
}

void AmplitudeManager::LogEvent(const std::string& eventName) {
    if (amplitude) amplitude->LogEvent(eventName);
}

void AmplitudeManager::LogEvent(const std::string& eventName, const std::string& objName,
                                const services::analytics::PropertyValue& obj) {
    // Before Init has run, the event is dropped silently.
    if (!amplitude) return;
    services::analytics::Properties properties;
    properties.emplace(objName, obj);
    amplitude->LogEvent(eventName, properties);
}

}  // namespace Managers
