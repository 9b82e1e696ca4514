/*
 * Forwards the static SDK calls to the AdSystem module of the current engine, so this layer holds
 * no ad state. The one thing kept here is the process-wide backend choice: the Use functions store
 * a factory under a mutex, and MakeConfiguredNetwork calls it to make a backend. A factory stored
 * later does not replace a backend already made.
 */
#include "services/ads/AdSdk.h"

#include <mutex>
#include <utility>

#include "engine/core/Engine.h"
#include "services/ads/AdSystem.h"
#include "services/ads/LocalAdNetwork.h"

namespace services::ads {
namespace {

// The app chooses the backend once at start; each engine's SDK makes its own from it.
struct NetworkChoice {
    std::mutex mutex;
    // Empty until a Use function is called; guarded by the mutex above.
    AdSdk::NetworkFactory factory;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe.
NetworkChoice& Choice() {
    static NetworkChoice c;
    return c;
}

// Looked up on every call and not cached, so a call reaches the engine that is current at that
// moment.
AdSystem& Sdk() {
    return engine::Engine::Current().GetModule<AdSystem>();
}

}  // namespace

std::unique_ptr<AdNetwork> MakeConfiguredNetwork() {
    AdSdk::NetworkFactory factory;
    {
        // Only the copy is made under the lock. The factory runs after it is released, so one that
        // calls UseNetwork does not deadlock on this non-recursive mutex.
        std::lock_guard lock(Choice().mutex);
        factory = Choice().factory;
    }
    if (!factory) return std::make_unique<LocalAdNetwork>();
    return factory();
}

void AdSdk::UseLocalNetwork(const config::LocalAdSettings& settings) {
    // Settings are captured by value: the factory may run long after the caller's object is gone,
    // and more than once.
    UseNetwork([settings] { return std::make_unique<LocalAdNetwork>(settings); });
}

void AdSdk::UseHouseAds(const config::LocalAdSettings& settings) {
    UseNetwork(
        [settings] { return std::make_unique<LocalAdNetwork>(settings, LocalAdNetwork::Account::HouseAds); });
}

void AdSdk::UseNetwork(NetworkFactory factory) {
    std::lock_guard lock(Choice().mutex);
    Choice().factory = std::move(factory);
}

void AdSdk::SetSdkKey(const std::string& sdkKey) {
    Sdk().SetSdkKey(sdkKey);
}
void AdSdk::InitializeSdk() {
    Sdk().InitializeSdk();
}
bool AdSdk::IsInitialized() {
    return Sdk().IsInitialized();
}
bool AdSdk::IsOnline() {
    return Sdk().IsOnline();
}

bool AdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    return Sdk().CreateBanner(adUnitId, position);
}
void AdSdk::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) {
    Sdk().SetBannerBackgroundColor(adUnitId, color);
}
void AdSdk::ShowBanner(const std::string& adUnitId) {
    Sdk().ShowBanner(adUnitId);
}
void AdSdk::HideBanner(const std::string& adUnitId) {
    Sdk().HideBanner(adUnitId);
}
void AdSdk::DestroyBanner(const std::string& adUnitId) {
    Sdk().DestroyBanner(adUnitId);
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    Sdk().Load(AdFormat::Interstitial, adUnitId);
}
bool AdSdk::IsInterstitialReady(const std::string& adUnitId) {
    return Sdk().IsReady(AdFormat::Interstitial, adUnitId);
}
void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    Sdk().Show(AdFormat::Interstitial, adUnitId);
}

void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
    Sdk().Load(AdFormat::Rewarded, adUnitId);
}
bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return Sdk().IsReady(AdFormat::Rewarded, adUnitId);
}
void AdSdk::ShowRewardedAd(const std::string& adUnitId) {
    Sdk().Show(AdFormat::Rewarded, adUnitId);
}

void AdSdk::ShowMediationDebugger() {
    Sdk().ShowMediationDebugger();
}

AdCallbacks& AdSdk::Callbacks() {
    return Sdk().Callbacks();
}
AdNetwork& AdSdk::Network() {
    return Sdk().Network();
}
LocalAdNetwork* AdSdk::Local() {
    // The pointer form of dynamic_cast yields nullptr for another backend type instead of
    // throwing.
    return dynamic_cast<LocalAdNetwork*>(&Sdk().Network());
}

}  // namespace services::ads
