#pragma once
// Account settings of the ad mediation service: the SDK key and the ad unit ids per platform.

#include <string>

#include "services/config/AdsSource.h"
#include "services/config/LocalAdSettings.h"

namespace services::config {

/// The ads of a run. With `source` House the unit ids are the house units (HouseAdUnits), there is
/// no SDK key and `online` is true. With Account, `online` needs the SDK key and the three default
/// (Android) unit ids, each valid; the iOS ids are optional but must be valid when given. With Off
/// nothing is set and `online` is false. When `online` is false the bad values are empty and
/// `offlineReason` says why, in words that are safe to log.
struct AdsSettings {
    AdsSource source = AdsSource::Account;
    std::string sdkKey;
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedId;
    std::string bannerIdIos;
    std::string interstitialIdIos;
    std::string rewardedIdIos;
    LocalAdSettings local;
    bool online = false;
    std::string offlineReason = "not configured";
};

}  // namespace services::config
