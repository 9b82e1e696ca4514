#pragma once
// What a failed load or display reports.

#include <string>

#include "services/ads/AdErrorCode.h"

namespace services::ads {

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    /// A sentence for a developer; never shown to the player.
    std::string message;

    /// The numeric code.
    int Code() const { return static_cast<int>(code); }
    /// The SDK's name for the code, as the game's log lines write it.
    const char* Name() const { return AdErrorCodeName(code); }
};

}  // namespace services::ads
