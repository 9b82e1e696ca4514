#pragma once
// The one way a network backend reports to the game. Every report is written to the trace and
// raised on the main thread at the start of the next frame (engine::MainThreadQueue), so a
// backend may report from any thread, and a report made inside an SDK call is never raised
// inside that call. Reports reaching an engine that has gone are dropped.

#include <memory>
#include <string>

#include "services/ads/AdCallbacks.h"
#include "services/ads/AdFormat.h"

namespace services::ads {

class AdReporter {
public:
    /// Reports go to `callbacks` while it lives.
    explicit AdReporter(std::weak_ptr<AdCallbacks> callbacks);

    /// Thread-safe, like every report below.
    void Initialized(const SdkConfiguration& configuration) const;
    void Loaded(AdFormat format, const std::string& unitId, const AdInfo& info) const;
    void LoadFailed(AdFormat format, const std::string& unitId, const AdError& error) const;
    /// Full-screen formats only; a banner report is dropped with a log line.
    void Displayed(AdFormat format, const std::string& unitId, const AdInfo& info) const;
    /// Full-screen formats only.
    void DisplayFailed(AdFormat format, const std::string& unitId, const AdError& error,
                       const AdInfo& info) const;
    void Clicked(AdFormat format, const std::string& unitId, const AdInfo& info) const;
    /// Full-screen formats only.
    void Hidden(AdFormat format, const std::string& unitId, const AdInfo& info) const;
    void RevenuePaid(AdFormat format, const std::string& unitId, const AdInfo& info) const;
    void RewardReceived(const std::string& unitId, const AdReward& reward, const AdInfo& info) const;

private:
    std::weak_ptr<AdCallbacks> m_callbacks;
};

}  // namespace services::ads
