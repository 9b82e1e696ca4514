#pragma once
// Tuning of the desktop ad network that stands in for a real one: how often and how fast it fills,
// how long its house ads count down, and which way it is told to fail for tests.

#include <cmath>

namespace services::config {

/// Which step the local ad network fails on purpose.
enum class LocalAdFailure { None, Load, Display };

/// Values of `[ads.local]`; every field holds its default unless the file set a valid value.
struct LocalAdSettings {
    double fillRate = 1.0;            ///< chance in [0, 1] that a load fills
    double loadLatencySeconds = 0.5;  ///< unscaled seconds from a load request to its answer
    double interstitialCountdownSeconds = 5.0;
    double rewardedCountdownSeconds = 15.0;
    LocalAdFailure fail = LocalAdFailure::None;
};

/// One number of `[ads.local]` and the range a designer may set it in. A value outside (or not
/// finite) is refused and the default kept: a countdown of 1e9 s would hold a level for ever.
struct LocalAdNumber {
    const char* key;                 ///< the key in the file, as written there
    double LocalAdSettings::*field;  ///< where the value goes
    double min;
    double max;
    const char* expected;  ///< what a good value is, for the refusal's log line

    bool Accepts(double value) const { return std::isfinite(value) && value >= min && value <= max; }
};

/// Every number of `[ads.local]`, each rule once: the loader and the network both check by it,
/// and docs/slowshot.example.toml states the same ranges.
inline constexpr LocalAdNumber kLocalAdNumbers[] = {
    {"fill_rate", &LocalAdSettings::fillRate, 0.0, 1.0, "a number from 0 to 1"},
    {"load_latency_s", &LocalAdSettings::loadLatencySeconds, 0.0, 10.0, "a number of seconds from 0 to 10"},
    {"interstitial_countdown_s", &LocalAdSettings::interstitialCountdownSeconds, 0.0, 60.0,
     "a number of seconds from 0 to 60"},
    {"rewarded_countdown_s", &LocalAdSettings::rewardedCountdownSeconds, 0.0, 60.0,
     "a number of seconds from 0 to 60"},
};

}  // namespace services::config
