#pragma once
// What the SDK knows about one advertisement: its unit, the network that filled it and, once it
// has been seen, what it earned.

#include <string>

#include "services/ads/AdFormat.h"

namespace services::ads {

struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Banner;
    /// The network that filled the ad (the desktop build has one: the local house network).
    std::string networkName;
    /// An id of the creative, unique per fill, so two fills of one unit can be told apart.
    std::string creativeId;
    /// Revenue of one impression in US dollars; 0 until the ad has been shown.
    double revenue = 0.0;
    /// "exact" or "estimated"; empty while there is no revenue.
    std::string revenuePrecision;
};

}  // namespace services::ads
