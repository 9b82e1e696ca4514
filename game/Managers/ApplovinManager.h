#pragma once
// The game's advertising manager: starts the ad SDK, keeps one banner on screen and one
// interstitial and one rewarded ad loaded, paces interstitials, and turns the SDK's callbacks into
// parameterless events the screens subscribe to. Created with the first scene, it survives
// reloads; copies in later scenes destroy themselves.
//
// The account settings are a scene value like the others: the scene builder hands the manager the
// settings services/config read for the run (AccountSettingsLoader): the SDK key and the default
// (Android) unit ids, or the house units when no ads account is configured. The network behind the
// SDK is the app's choice (on the desktop services::ads::AdSdk::UseHouseAds or UseLocalNetwork with
// settings.ads.local). Settings whose source is Off leave the SDK unstarted: no banner, no loads,
// every show declined. Without settings the ids stay empty and nothing is loaded or shown; with
// settings that are not online the bad values are empty and the SDK runs offline (loads fail and
// are retried as after any failure). Either way the game goes on without ads, and the log says
// why.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "services/config/AdsSettings.h"

namespace services::ads {
struct AdError;
struct AdInfo;
struct AdReward;
struct SdkConfiguration;
}  // namespace services::ads

namespace Managers {

class ApplovinManager : public engine::Component {
public:
    using Clock = std::chrono::system_clock;
    /// The local clock pacing reads; replaceable for tests.
    using NowSource = std::function<Clock::time_point()>;

    /// The single manager of the run.
    static inline engine::Ref<ApplovinManager> Instance;

    /// Replaces the clock this manager's pacing reads (tests); an empty source restores the
    /// system clock.
    void SetNowSource(NowSource now);

    ApplovinManager();

    // Scene values
    /// Minimum minutes between the close of one interstitial and the show of the next.
    float _minutesToInterstitial = 0.0f;
    /// The run's ad account settings (the SDK key is kept, never logged); unset: not configured.
    std::optional<services::config::AdsSettings> _adsSettings;

    /// The user has earned the reward.
    engine::Event<> OnRewardedAdReceivedRewardEvent;
    /// An interstitial was closed.
    engine::Event<> OnInterstitialDismissedEvent;
    /// An interstitial failed to display.
    engine::Event<> InterstitialFailedToDisplayEvent;
    /// An interstitial failed to load.
    engine::Event<> OnInterstitialFailedEvent;
    /// A rewarded ad was asked to show (raised inside ShowRewardedAd).
    engine::Event<> OnRewardedAdStartedEvent;
    /// The SDK reported revenue for a rewarded ad.
    engine::Event<> OnRewardedAdRevenuePaidEvent;
    /// A rewarded ad failed to load.
    engine::Event<> OnRewardedAdFailedEvent;
    /// A rewarded ad failed to display.
    engine::Event<> OnRewardedAdFailedToDisplayEvent;

    /// Ad unit ids, from _adsSettings when Awake runs (empty when not configured).
    std::string bannerId;
    std::string rewardedId;
    std::string interId;

    /// Instance rule (surviving reloads); starts the SDK, creates the banner, registers the
    /// callbacks and asks for the first interstitial and rewarded loads.
    void Awake() override;
    /// ShowBanner (once: the manager survives reloads).
    void Start() override;

    /// Shows the banner and logs "banner_started", when the banner was created (nothing
    /// otherwise).
    void ShowBanner();
    /// Shows a ready interstitial when strictly more than _minutesToInterstitial minutes have
    /// passed since the last one closed (the first of a run is always due); otherwise asks for a
    /// load and returns false.
    bool ShowInterstitial();
    /// Shows a ready rewarded ad and raises OnRewardedAdStartedEvent before returning true;
    /// otherwise asks for a load and returns false.
    bool ShowRewardedAd();
    /// Opens the SDK's mediation debugger (the long-press debug tool).
    static void ShowMediationDebugger();

    /// When the last interstitial was closed; Clock::time_point::min() before the first.
    Clock::time_point LastInterstitial() const { return _lastInterstitial; }
    /// Paces as if the last interstitial had closed at `at` (a level replay resumes the pacing
    /// its level started with).
    void SetLastInterstitial(Clock::time_point at) { _lastInterstitial = at; }

private:
    void LoadInterstitial();
    void LoadRewardedAd();
    void RegisterCallbacks();
    void LogAnalytics(const char* eventName);
    Clock::time_point Now() const;

    void OnSdkInitialized(const services::ads::SdkConfiguration& configuration);
    void OnBannerLoaded(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnBannerLoadFailed(const std::string& adUnitId, const services::ads::AdError& error);
    void OnBannerClicked(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnBannerRevenuePaid(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnInterstitialLoaded(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnInterstitialLoadFailed(const std::string& adUnitId, const services::ads::AdError& error);
    void OnInterstitialDisplayFailed(const std::string& adUnitId, const services::ads::AdError& error,
                                     const services::ads::AdInfo& info);
    void OnInterstitialHidden(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnInterstitialRevenuePaid(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnRewardedAdLoaded(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnRewardedAdLoadFailed(const std::string& adUnitId, const services::ads::AdError& error);
    void OnRewardedAdDisplayFailed(const std::string& adUnitId, const services::ads::AdError& error,
                                   const services::ads::AdInfo& info);
    void OnRewardedAdDisplayed(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnRewardedAdClicked(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnRewardedAdHidden(const std::string& adUnitId, const services::ads::AdInfo& info);
    void OnRewardedAdReceivedReward(const std::string& adUnitId, const services::ads::AdReward& reward,
                                    const services::ads::AdInfo& info);
    void OnRewardedAdRevenuePaid(const std::string& adUnitId, const services::ads::AdInfo& info);

    NowSource m_now;
    Clock::time_point _lastInterstitial = Clock::time_point::min();
    bool m_bannerCreated = false;  // the SDK made the banner of bannerId
};

}  // namespace Managers
