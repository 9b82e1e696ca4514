#pragma once
// The ad mediation SDK the game's advertising manager calls. One SDK per running engine: its
// state, its callbacks and its overlays belong to engine::Engine::Current() and go with it.
// Main thread only. Callbacks (AdCallbacks) are raised on the main thread on a later frame than
// the call that caused them.
//
// Order of use: register callbacks, SetSdkKey, InitializeSdk, then the banner, interstitial and
// rewarded calls (they may follow InitializeSdk at once, without waiting for its callback).
// The SDK key is a secret: it is checked, kept, and never written to a log, the trace or the
// screen. A missing or malformed key puts the SDK offline: initialisation still reports, loads
// fail with NoNetwork, the game runs on.
//
// The network behind the facade is the local house-ad network (LocalAdNetwork) unless the app
// installs another before the first call.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "services/ads/AdCallbacks.h"
#include "services/ads/AdNetwork.h"
#include "services/ads/BannerPosition.h"
#include "services/config/LocalAdSettings.h"

namespace services::ads {

class LocalAdNetwork;

class AdSdk {
public:
    /// Makes a backend for each engine's SDK.
    using NetworkFactory = std::function<std::unique_ptr<AdNetwork>()>;

    // ---- set-up by the app (process-wide, before the first engine's first SDK call)
    /// Every SDK created from now on runs the local house-ad network with `settings`.
    static void UseLocalNetwork(const config::LocalAdSettings& settings);
    /// Every SDK created from now on runs the local network serving its own house ads: no ads
    /// account, so no SDK key is needed (one that is set must still be valid).
    static void UseHouseAds(const config::LocalAdSettings& settings);
    /// Every SDK created from now on runs a backend made by `factory` (an empty one restores the
    /// local network with default settings).
    static void UseNetwork(NetworkFactory factory);

    // ---- the SDK calls
    /// Keeps the key for InitializeSdk. A call after InitializeSdk is logged and ignored.
    static void SetSdkKey(const std::string& sdkKey);
    /// Starts the SDK; sdk.onInitialized follows on a later frame, online or offline. A second
    /// call is logged and ignored.
    static void InitializeSdk();
    /// True once InitializeSdk was called (its callback may still be on its way).
    static bool IsInitialized();
    /// True when the key was valid at InitializeSdk.
    static bool IsOnline();

    /// Creates the banner of a unit (hidden until ShowBanner) and starts loading it; the SDK
    /// reloads and refreshes it on its own. A second create of the same unit is ignored. True when
    /// the banner exists afterwards; false when the call was refused (empty unit id, before
    /// InitializeSdk) or the network made none.
    static bool CreateBanner(const std::string& adUnitId, BannerPosition position);
    /// Colour of the strip behind the banner creative.
    static void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void DestroyBanner(const std::string& adUnitId);

    /// Asks for one interstitial; answered by interstitial.onAdLoaded or onAdLoadFailed. A load
    /// while one is loading or loaded is ignored (traced).
    static void LoadInterstitial(const std::string& adUnitId);
    /// True while a loaded interstitial of the unit waits to be shown.
    static bool IsInterstitialReady(const std::string& adUnitId);
    /// Shows the loaded interstitial; anything in the way is reported as onAdDisplayFailed.
    static void ShowInterstitial(const std::string& adUnitId);

    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);

    /// Opens the network's mediation debugger: an overlay listing every unit and its state.
    static void ShowMediationDebugger();

    /// The callbacks of the current engine's SDK.
    static AdCallbacks& Callbacks();

    // ---- inspection (tests, automation, the debugger)
    /// The current engine's backend.
    static AdNetwork& Network();
    /// The local network when it is the backend, else nullptr.
    static LocalAdNetwork* Local();
};

}  // namespace services::ads
