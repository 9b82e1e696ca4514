#pragma once
// Tuning of the desktop ad network that stands in for a real one: how often and how fast it fills,
// how long its house ads count down, and which way it is told to fail for tests.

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

}  // namespace services::config
