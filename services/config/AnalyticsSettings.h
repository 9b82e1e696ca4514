#pragma once
// Account settings of the analytics service, as read from the configuration file and the
// environment.

#include <string>

namespace services::config {

/// The analytics account. When `online` is false the values that were missing or bad are empty
/// and `offlineReason` says why, in words that are safe to log (never a secret).
struct AnalyticsSettings {
    std::string apiKey;
    std::string endpoint;
    bool online = false;
    std::string offlineReason = "not configured";
};

}  // namespace services::config
