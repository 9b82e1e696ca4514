#pragma once
// What the run gives the analytics manager: the account settings services/config read, where
// the event queue lives, and, for tests and tools, a client of their own. The scene builder hands
// it over as a scene value, so no configuration outlives the run that made it.

#include <filesystem>

#include "services/analytics/AnalyticsClient.h"
#include "services/config/AnalyticsSettings.h"

namespace Managers {

struct AnalyticsSetup {
    /// The account; not online: events stay in the local queue and the log says why.
    services::config::AnalyticsSettings settings;
    /// The queue's directory; empty: events wait in memory.
    std::filesystem::path dataDir;
    /// Replaces the shared SDK client (it must outlive every manager that uses it); nullptr: the
    /// shared one.
    services::analytics::AnalyticsClient* client = nullptr;
};

/// An offline account whose queue is in `dataDir`; `reason` says in the log why it sends nothing.
inline AnalyticsSetup OfflineAnalytics(const std::filesystem::path& dataDir, const char* reason,
                                       services::analytics::AnalyticsClient* client = nullptr) {
    AnalyticsSetup setup;
    setup.settings.offlineReason = reason;
    setup.dataDir = dataDir;
    setup.client = client;
    return setup;
}

}  // namespace Managers
