#pragma once
// The ad units of the local house-ad network, served when no ads account is configured. They name
// house ads made on this machine, not a publisher's account, so they are no secret and need no
// SDK key.

namespace services::config {

struct HouseAdUnits {
    static constexpr const char* kBanner = "house-banner";
    static constexpr const char* kInterstitial = "house-interstitial";
    static constexpr const char* kRewarded = "house-rewarded";
};

}  // namespace services::config
