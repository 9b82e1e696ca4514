#pragma once
// The three kinds of advertisement the SDK serves.

namespace services::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };

/// "banner", "interstitial" or "rewarded", as the trace and the debugger write them.
const char* AdFormatName(AdFormat format);

}  // namespace services::ads
