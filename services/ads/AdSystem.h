#pragma once
// The SDK's state inside one engine: the key, the callbacks, the network backend. The engine
// creates it on the first SDK call (engine::Engine::GetModule) and steps the backend once a
// frame after the game's Update; it dies with its engine. Game code uses AdSdk, not this.

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "services/ads/AdCallbacks.h"
#include "services/ads/AdFormat.h"
#include "services/ads/AdNetwork.h"
#include "services/ads/AdReporter.h"
#include "services/ads/BannerPosition.h"

namespace services::ads {

/// A backend as AdSdk::UseLocalNetwork / UseNetwork chose it (defined with the facade).
std::unique_ptr<AdNetwork> MakeConfiguredNetwork();

class AdSystem final : public engine::EngineModule {
public:
    /// Makes the backend chosen by AdSdk::UseLocalNetwork / UseNetwork (the local network with
    /// default settings when nothing was chosen).
    AdSystem();
    ~AdSystem() override;
    AdSystem(const AdSystem&) = delete;
    AdSystem& operator=(const AdSystem&) = delete;

    void AfterUpdate() override;

    AdCallbacks& Callbacks() { return *m_callbacks; }
    AdNetwork& Network() { return *m_network; }
    const AdReporter& Reporter() const { return *m_reporter; }

    void SetSdkKey(const std::string& sdkKey);
    void InitializeSdk();
    bool IsInitialized() const { return m_initialized; }
    bool IsOnline() const { return m_online; }

    bool CreateBanner(const std::string& unitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& unitId, engine::Color color);
    void ShowBanner(const std::string& unitId);
    void HideBanner(const std::string& unitId);
    void DestroyBanner(const std::string& unitId);
    void Load(AdFormat format, const std::string& unitId);
    bool IsReady(AdFormat format, const std::string& unitId);
    void Show(AdFormat format, const std::string& unitId);
    void ShowMediationDebugger();

private:
    /// True when a call may reach the backend; otherwise the refusal is logged and traced.
    bool CheckBannerCall(const char* call, const std::string& unitId);

    std::shared_ptr<AdCallbacks> m_callbacks;
    std::shared_ptr<const AdReporter> m_reporter;
    std::unique_ptr<AdNetwork> m_network;
    std::string m_sdkKey;  // a secret: never logged, traced or shown
    bool m_keySet = false;
    bool m_initialized = false;
    bool m_online = false;
};

}  // namespace services::ads
