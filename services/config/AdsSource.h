#pragma once
// Where this run's ads come from.

namespace services::config {

enum class AdsSource {
    /// No ads account is configured: the local network serves its own house ads (the default, so
    /// a fresh checkout shows the banner, the interstitial and the rewarded continue).
    House,
    /// The configured SDK key and ad unit ids.
    Account,
    /// `[ads] enabled = false`: no banner, interstitial or rewarded ad at all.
    Off,
};

/// "house", "account" or "off", for log lines.
const char* AdsSourceName(AdsSource source);

}  // namespace services::config
