#pragma once
// What the SDK reports when its initialisation is done.

#include <string>

namespace services::ads {

struct SdkConfiguration {
    /// True once the SDK has finished initialising, which it always does, online or not.
    bool isSuccessfullyInitialized = false;
    /// False when the SDK key was missing or malformed: every load then fails with NoNetwork.
    bool online = false;
    /// The network serving ads ("Local house ads" on the desktop).
    std::string networkName;
};

}  // namespace services::ads
