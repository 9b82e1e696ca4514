/*
 * Ties the ad SDK's life to one surviving component. Awake claims the instance, copies the unit
 * ids, subscribes the handlers, and only then starts the SDK and asks for the first loads. After
 * that the handlers keep ads in stock: a failed load, a failed display or a dismissal of a
 * full-screen ad leads to a new load. The show methods either show a ready ad or ask for a load
 * and return false. An empty unit id disables its own format and leaves the others working.
 * Interstitial pacing rests on _lastInterstitial, stamped when an ad is hidden and compared at the
 * next show request.
 */
#include "game/Managers/ApplovinManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/Constants.h"
#include "game/Managers/AmplitudeManager.h"
#include "services/ads/AdSdk.h"

namespace Managers {

namespace {

using services::ads::AdError;
using services::ads::AdInfo;
using services::ads::AdReward;
using services::ads::AdSdk;
using services::ads::SdkConfiguration;

/// Delay of the rewarded reload after a load failure, in game seconds.
constexpr float kRewardedRetrySeconds = 1.0f;
// The constructor registers the reload under this name and Invoke looks it up by the same name, so
// both must use this constant.
constexpr const char* kLoadRewardedMethod = "LoadRewardedAd";

}  // namespace

// Affects later readings only: a close already stamped in _lastInterstitial keeps the time of the
// previous source, so a swap between a close and a show compares two different clocks.
void ApplovinManager::SetNowSource(NowSource now) {
    m_now = std::move(now);
}

// Both the stamp at a close and the comparison at a show read the time here, so a replaced clock
// governs the whole pacing interval.
ApplovinManager::Clock::time_point ApplovinManager::Now() const {
    if (m_now) return m_now();
    return Clock::now();
}

ApplovinManager::ApplovinManager() {
    // Registered at construction, so the name is known before a failed load can ask for the
    // delayed retry.
    RegisterMethod(kLoadRewardedMethod, [this] { LoadRewardedAd(); });
}

void ApplovinManager::Awake() {
    // A duplicate leaves before it touches the SDK or subscribes, so callbacks reach the survivor
    // alone. Its m_bannerCreated stays false, so ShowBanner does nothing on it.
    if (Instance) {
        Destroy(&gameObject());
        return;
    }
    // Claimed before the check for switched-off ads, so callers find a manager through Instance
    // even when ads are off.
    Instance = this;
    DontDestroyOnLoad(gameObject());

    const auto& settings = _adsSettings;
    if (settings) {
        bannerId = settings->bannerId;
        interId = settings->interstitialId;
        rewardedId = settings->rewardedId;
    }
    if (settings && settings->source == services::config::AdsSource::Off) {
        // Turned off on purpose: the SDK is never started, so nothing is created, loaded or shown.
        engine::Log::Info("ApplovinManager: ads are off ({}); no banner, interstitial or rewarded ad",
                          settings->offlineReason);
        return;
    }
    if (!settings) {
        engine::Log::Warning(
            "ApplovinManager: ads are not configured (the scene gave no account settings); the game runs "
            "without ads");
    } else if (!settings->online) {
        // The reason names what is missing or malformed, never the values themselves.
        engine::Log::Warning("ApplovinManager: ads account settings unusable ({}); ads run offline",
                             settings->offlineReason);
    }
    // Only a warning: each load and show tests its own id, so one missing unit does not stop the
    // other formats.
    if (bannerId.empty() || interId.empty() || rewardedId.empty())
        engine::Log::Warning(
            "ApplovinManager: an ad unit id is missing; that format is never loaded or shown");

    // Subscribing comes before the SDK start and the first loads, so that a result reported early
    // still finds its handler.
    RegisterCallbacks();
    AdSdk::SetSdkKey(settings ? settings->sdkKey : std::string());
    AdSdk::InitializeSdk();

    if (!bannerId.empty()) {
        // The result is kept because ShowBanner depends on it: a refused banner is neither
        // coloured here nor shown or counted later.
        m_bannerCreated = AdSdk::CreateBanner(bannerId, services::ads::BannerPosition::BottomCenter);
        if (m_bannerCreated) AdSdk::SetBannerBackgroundColor(bannerId, engine::Color::Black());
    }
    LoadInterstitial();
    LoadRewardedAd();
}

// The banner waits for Start because ShowBanner needs m_bannerCreated, which Awake sets.
void ApplovinManager::Start() {
    ShowBanner();
}

// Called once, from the surviving instance's Awake. The full-screen formats rely on the
// load-failed, display-failed and hidden handlers to reload; without one of them, that path would
// leave no ad loading until a declined show asked for it.
void ApplovinManager::RegisterCallbacks() {
    auto& callbacks = AdSdk::Callbacks();
    callbacks.sdk.onInitialized.Add(this, &ApplovinManager::OnSdkInitialized);

    callbacks.banner.onAdLoaded.Add(this, &ApplovinManager::OnBannerLoaded);
    callbacks.banner.onAdLoadFailed.Add(this, &ApplovinManager::OnBannerLoadFailed);
    callbacks.banner.onAdClicked.Add(this, &ApplovinManager::OnBannerClicked);
    callbacks.banner.onAdRevenuePaid.Add(this, &ApplovinManager::OnBannerRevenuePaid);

    callbacks.interstitial.onAdLoaded.Add(this, &ApplovinManager::OnInterstitialLoaded);
    callbacks.interstitial.onAdLoadFailed.Add(this, &ApplovinManager::OnInterstitialLoadFailed);
    callbacks.interstitial.onAdDisplayFailed.Add(this, &ApplovinManager::OnInterstitialDisplayFailed);
    callbacks.interstitial.onAdHidden.Add(this, &ApplovinManager::OnInterstitialHidden);
    callbacks.interstitial.onAdRevenuePaid.Add(this, &ApplovinManager::OnInterstitialRevenuePaid);

    callbacks.rewarded.onAdLoaded.Add(this, &ApplovinManager::OnRewardedAdLoaded);
    callbacks.rewarded.onAdLoadFailed.Add(this, &ApplovinManager::OnRewardedAdLoadFailed);
    callbacks.rewarded.onAdDisplayFailed.Add(this, &ApplovinManager::OnRewardedAdDisplayFailed);
    callbacks.rewarded.onAdDisplayed.Add(this, &ApplovinManager::OnRewardedAdDisplayed);
    callbacks.rewarded.onAdClicked.Add(this, &ApplovinManager::OnRewardedAdClicked);
    callbacks.rewarded.onAdHidden.Add(this, &ApplovinManager::OnRewardedAdHidden);
    callbacks.rewarded.onAdReceivedReward.Add(this, &ApplovinManager::OnRewardedAdReceivedReward);
    callbacks.rewarded.onAdRevenuePaid.Add(this, &ApplovinManager::OnRewardedAdRevenuePaid);
}

void ApplovinManager::ShowBanner() {
    // "banner_started" counts banners that can be on screen: none is reported when ads are off,
    // no banner unit is configured or the SDK made no banner.
    if (!m_bannerCreated) return;
    AdSdk::ShowBanner(bannerId);
    LogAnalytics(Constants::Amplitude::EVENT_BANNER_STARTED);
}

// True means the SDK was asked to show, not that the ad appeared: a display failure arrives later
// through OnInterstitialDisplayFailed. With _minutesToInterstitial at 2 and a close at 12:00:00, a
// request at 12:01:30 measures 1.5 and is declined, one at exactly 12:02:00 measures 2.0 and is
// still declined, and one at 12:02:30 measures 2.5 and is due.
bool ApplovinManager::ShowInterstitial() {
    // The minimum date stands for "never": the first interstitial of a run is always due (and
    // now - min would overflow the clock's count).
    bool due = _lastInterstitial == Clock::time_point::min();
    if (!due) {
        // A floating-point count of 60-second units keeps the fraction, so 90 seconds is 1.5 and
        // not 1. The default clock is the system's: if it is set back, elapsed can be negative and
        // the ad stays not due until the clock catches up.
        const std::chrono::duration<double, std::ratio<60>> elapsed = Now() - _lastInterstitial;
        due = elapsed.count() > double(_minutesToInterstitial);
    }
    if (due && !interId.empty() && AdSdk::IsInterstitialReady(interId)) {
        AdSdk::ShowInterstitial(interId);
        LogAnalytics(Constants::Amplitude::EVENT_INTERSTITIAL_STARTED);
        return true;
    }
    // Also reached when an ad is ready but pacing holds it back, not just when none is loaded.
    LoadInterstitial();
    return false;
}

// Rewarded ads have no pacing. True says only that the show was requested; the reward is reported
// separately through OnRewardedAdReceivedReward.
bool ApplovinManager::ShowRewardedAd() {
    if (!rewardedId.empty() && AdSdk::IsRewardedAdReady(rewardedId)) {
        AdSdk::ShowRewardedAd(rewardedId);
        if (!OnRewardedAdStartedEvent.Empty()) OnRewardedAdStartedEvent.Invoke();
        return true;
    }
    LoadRewardedAd();
    return false;
}

void ApplovinManager::ShowMediationDebugger() {
    AdSdk::ShowMediationDebugger();
}

void ApplovinManager::LoadInterstitial() {
    // An empty unit id would fail at once and, reloaded on every failure, spin a load a frame.
    if (!interId.empty()) AdSdk::LoadInterstitial(interId);
}

// Awake, a declined show, a failed display, a dismissal and the delayed retry all come through
// here, so this one id check covers them.
void ApplovinManager::LoadRewardedAd() {
    if (!rewardedId.empty()) AdSdk::LoadRewardedAd(rewardedId);
}

// Without an analytics manager the event is dropped with a warning, not queued, and the ad flow
// carries on.
void ApplovinManager::LogAnalytics(const char* eventName) {
    if (AmplitudeManager::Inctance) {
        AmplitudeManager::Inctance->LogEvent(eventName);
        return;
    }
    engine::Log::Warning("ApplovinManager: no analytics manager; event '{}' is not sent", eventName);
}

// ---- SDK callbacks

void ApplovinManager::OnSdkInitialized(const SdkConfiguration& /*configuration*/) {}

// The completed event follows a load, not a view: it is sent for each banner load the SDK reports,
// whether or not ShowBanner has run.
void ApplovinManager::OnBannerLoaded(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    LogAnalytics(Constants::Amplitude::EVENT_BANNER_COMPLETED);
}

// A banner failure is only logged; unlike the full-screen formats, no reload is requested here.
void ApplovinManager::OnBannerLoadFailed(const std::string& /*adUnitId*/, const AdError& error) {
    engine::Log::Warning("Banner ad failed to load with error code: {}", error.Name());
}

void ApplovinManager::OnBannerClicked(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Banner ad clicked");
}

void ApplovinManager::OnBannerRevenuePaid(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Banner ad revenue paid");
}

void ApplovinManager::OnInterstitialLoaded(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Interstitial loaded");
}

// The new load is requested before subscribers run, so one that reacts by asking for an ad finds a
// load already requested.
void ApplovinManager::OnInterstitialLoadFailed(const std::string& /*adUnitId*/, const AdError& /*error*/) {
    LoadInterstitial();
    if (!OnInterstitialFailedEvent.Empty()) OnInterstitialFailedEvent.Invoke();
}

// _lastInterstitial is left alone, so an ad that never appeared does not restart the pacing
// interval.
void ApplovinManager::OnInterstitialDisplayFailed(const std::string& /*adUnitId*/, const AdError& error,
                                                  const AdInfo& /*info*/) {
    engine::Log::Warning("Interstitial failed to display with error code: {}", error.Name());
    LoadInterstitial();
    if (!InterstitialFailedToDisplayEvent.Empty()) InterstitialFailedToDisplayEvent.Invoke();
}

void ApplovinManager::OnInterstitialHidden(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Interstitial dismissed");
    // Subscribers run before the new stamp, so LastInterstitial() read from one of them still
    // gives the previous close.
    if (!OnInterstitialDismissedEvent.Empty()) OnInterstitialDismissedEvent.Invoke();
    LoadInterstitial();
    LogAnalytics(Constants::Amplitude::EVENT_INTERSTITIAL_COMPLETE);
    // Stamped at the close rather than the show, so the time an ad spends on screen does not count
    // towards the interval.
    _lastInterstitial = Now();
}

void ApplovinManager::OnInterstitialRevenuePaid(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Interstitial revenue paid");
}

void ApplovinManager::OnRewardedAdLoaded(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad loaded");
}

void ApplovinManager::OnRewardedAdLoadFailed(const std::string& /*adUnitId*/, const AdError& error) {
    engine::Log::Warning("Rewarded ad failed to load with error code: {}", error.Name());
    // The delay keeps repeated failures from turning into back-to-back requests. A ShowRewardedAd
    // call during the wait still asks for a load at once.
    Invoke(kLoadRewardedMethod, kRewardedRetrySeconds);
    if (!OnRewardedAdFailedEvent.Empty()) OnRewardedAdFailedEvent.Invoke();
}

// OnRewardedAdStartedEvent was already raised when the show was requested, so this event tells its
// listeners that the ad did not appear. The reload is immediate, without the load-failure delay.
void ApplovinManager::OnRewardedAdDisplayFailed(const std::string& /*adUnitId*/, const AdError& error,
                                                const AdInfo& /*info*/) {
    engine::Log::Warning("Rewarded ad failed to display with error code: {}", error.Name());
    LoadRewardedAd();
    if (!OnRewardedAdFailedToDisplayEvent.Empty()) OnRewardedAdFailedToDisplayEvent.Invoke();
}

void ApplovinManager::OnRewardedAdDisplayed(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad displayed");
}

void ApplovinManager::OnRewardedAdClicked(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad clicked");
}

// Dismissal raises no event of its own; it only starts loading the next ad.
void ApplovinManager::OnRewardedAdHidden(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad dismissed");
    LoadRewardedAd();
}

// The SDK's reward details are not passed on: the event has no parameters, so what to grant is up
// to the subscribers.
void ApplovinManager::OnRewardedAdReceivedReward(const std::string& /*adUnitId*/, const AdReward& /*reward*/,
                                                 const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad received reward");
    if (!OnRewardedAdReceivedRewardEvent.Empty()) OnRewardedAdReceivedRewardEvent.Invoke();
}

void ApplovinManager::OnRewardedAdRevenuePaid(const std::string& /*adUnitId*/, const AdInfo& /*info*/) {
    engine::Log::Info("Rewarded ad revenue paid");
    if (!OnRewardedAdRevenuePaidEvent.Empty()) OnRewardedAdRevenuePaidEvent.Invoke();
}

}  // namespace Managers
