// Printable names of the SDK's enumerations.

#include "services/ads/AdErrorCode.h"
#include "services/ads/AdFormat.h"
#include "services/ads/BannerPosition.h"

namespace services::ads {

// Returns a string literal, so the pointer stays valid for the whole run and is never null.
// AdReporter builds callback names from this text, as in "banner.loaded", so a changed word here
// also changes the names in the trace.
const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

// AdError::Name comes through here, and AdReporter appends the result to "failed: ", so NoFill is
// traced as "failed: NoFill".
const char* AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case AdErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
        case AdErrorCode::NotInitialized:
            return "NotInitialized";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case AdErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
    }
    // An unlisted value shares its text with the real Unspecified; only the number from
    // AdError::Code tells them apart.
    return "Unspecified";
}

// With no default label, a compiler that warns about unhandled enumerators can point out a
// position added without a name.
const char* BannerPositionName(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return "top_left";
        case BannerPosition::TopCenter:
            return "top_center";
        case BannerPosition::TopRight:
            return "top_right";
        case BannerPosition::Centered:
            return "centered";
        case BannerPosition::CenterLeft:
            return "center_left";
        case BannerPosition::CenterRight:
            return "center_right";
        case BannerPosition::BottomLeft:
            return "bottom_left";
        case BannerPosition::BottomCenter:
            return "bottom_center";
        case BannerPosition::BottomRight:
            return "bottom_right";
    }
    return "unknown";
}

}  // namespace services::ads
