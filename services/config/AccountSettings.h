#pragma once
// Everything the game needs to talk to its analytics and ads accounts. Never hard-coded: it comes
// from the configuration file and the environment (see AccountSettingsLoader).

#include "services/config/AdsSettings.h"
#include "services/config/AnalyticsSettings.h"

namespace services::config {

/// Both accounts; each is online or offline on its own, and the game starts either way.
struct AccountSettings {
    AnalyticsSettings analytics;
    AdsSettings ads;
};

}  // namespace services::config
