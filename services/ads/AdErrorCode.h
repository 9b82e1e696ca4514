#pragma once
// Error codes the SDK reports in load-failed and display-failed callbacks. The numbers follow the
// conventions of mobile ad SDKs (HTTP-like 204 for no fill, negative for client-side faults), so a
// log reader who knows one recognises them; the names are what the game writes to its log.

namespace services::ads {

enum class AdErrorCode : int {
    Unspecified = -1,
    NoFill = 204,             ///< the network had no ad to offer
    AdLoadFailed = -5001,     ///< the network answered with an error
    InvalidAdUnitId = -5603,  ///< empty or unknown unit id
    NotInitialized = -5601,   ///< a call came before InitializeSdk
    NetworkError = -1000,
    NoNetwork = -1009,                 ///< offline: no usable SDK key or no connection
    FullscreenAdAlreadyShowing = -23,  ///< another full-screen ad is on screen
    FullscreenAdNotReady = -24,        ///< show asked with nothing loaded
    AdDisplayFailed = -4205,           ///< a loaded ad could not be shown
};

/// The SDK's name for a code ("NoFill", "NoNetwork", ...); "Unspecified" for a value not listed.
const char* AdErrorCodeName(AdErrorCode code);

}  // namespace services::ads
