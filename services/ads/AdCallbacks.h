#pragma once
// Every callback the SDK raises. All of them are raised on the main thread at the start of a
// frame (through engine::MainThreadQueue), never from another thread and never inside the SDK
// call that caused them: a load answers on a later frame, a show reports on the next one.
// Handlers are engine::Event handlers: bind a component's member (dropped once the component is
// destroyed) or any callable.
//
//   auto& rewarded = services::ads::AdSdk::Callbacks().rewarded;
//   rewarded.onAdReceivedReward.Add(this, &MyAdsManager::OnReward);

#include <string>

#include "engine/core/Event.h"
#include "services/ads/AdError.h"
#include "services/ads/AdInfo.h"
#include "services/ads/AdReward.h"
#include "services/ads/SdkConfiguration.h"

namespace services::ads {

/// (unit id, ad info)
using AdInfoEvent = engine::Event<const std::string&, const AdInfo&>;
/// (unit id, error)
using AdLoadFailedEvent = engine::Event<const std::string&, const AdError&>;
/// (unit id, error, info of the ad that failed to show)
using AdDisplayFailedEvent = engine::Event<const std::string&, const AdError&, const AdInfo&>;
/// (unit id, reward, ad info)
using AdRewardEvent = engine::Event<const std::string&, const AdReward&, const AdInfo&>;

struct SdkCallbacks {
    /// Initialisation finished (online or offline); raised once per InitializeSdk.
    engine::Event<const SdkConfiguration&> onInitialized;
};

struct BannerCallbacks {
    AdInfoEvent onAdLoaded;
    AdLoadFailedEvent onAdLoadFailed;
    AdInfoEvent onAdClicked;
    /// An impression: raised when a loaded banner is first on screen.
    AdInfoEvent onAdRevenuePaid;
};

struct InterstitialCallbacks {
    AdInfoEvent onAdLoaded;
    AdLoadFailedEvent onAdLoadFailed;
    AdInfoEvent onAdDisplayed;
    AdDisplayFailedEvent onAdDisplayFailed;
    AdInfoEvent onAdClicked;
    /// The player closed the ad.
    AdInfoEvent onAdHidden;
    AdInfoEvent onAdRevenuePaid;
};

struct RewardedCallbacks {
    AdInfoEvent onAdLoaded;
    AdLoadFailedEvent onAdLoadFailed;
    AdInfoEvent onAdDisplayed;
    AdDisplayFailedEvent onAdDisplayFailed;
    AdInfoEvent onAdClicked;
    /// The player closed the ad (after its reward, or early without one).
    AdInfoEvent onAdHidden;
    /// The countdown ran out while the ad was on screen; at most once per show, before hidden.
    AdRewardEvent onAdReceivedReward;
    AdInfoEvent onAdRevenuePaid;
};

/// The whole set, one per running engine (see AdSdk::Callbacks).
struct AdCallbacks {
    SdkCallbacks sdk;
    BannerCallbacks banner;
    InterstitialCallbacks interstitial;
    RewardedCallbacks rewarded;
};

}  // namespace services::ads
