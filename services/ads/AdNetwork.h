#pragma once
// A network backend behind the SDK facade: the local house-ad network on the desktop, a real
// mediation network on mobile. The facade has already traced the call, checked the unit id and
// the initialisation; a backend does the work and answers through its AdReporter, never by
// raising callbacks itself. Main thread only, unless a backend says otherwise.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "services/ads/AdFormat.h"
#include "services/ads/AdReporter.h"
#include "services/ads/BannerPosition.h"

namespace services::ads {

/// One unit as the mediation debugger lists it.
struct AdUnitStatus {
    std::string unitId;
    AdFormat format = AdFormat::Banner;
    /// "idle", "loading", "ready", "showing", "failed: NoFill" ...
    std::string state;
    int loadsRequested = 0;
    int loadsFilled = 0;
    int shows = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    /// A name for logs, the trace and the debugger.
    virtual std::string Name() const = 0;

    /// Called once before any other call; the reporter outlives the backend.
    virtual void Attach(std::shared_ptr<const AdReporter> reporter) = 0;
    /// Starts the network; `online` is false when the SDK key is missing or malformed. Must
    /// report Initialized exactly once.
    virtual void Initialize(bool online) = 0;
    /// True for a network that serves its own house ads, with no publisher account and so no SDK
    /// key; a key that is given must still be valid.
    virtual bool ServesWithoutSdkKey() const { return false; }

    /// Each returns a short outcome for the trace ("loading", "already loaded", ...).
    virtual std::string CreateBanner(const std::string& unitId, BannerPosition position) = 0;
    virtual std::string SetBannerBackgroundColor(const std::string& unitId, engine::Color color) = 0;
    virtual std::string ShowBanner(const std::string& unitId) = 0;
    virtual std::string HideBanner(const std::string& unitId) = 0;
    virtual std::string DestroyBanner(const std::string& unitId) = 0;
    /// True while a banner of the unit exists: created and not destroyed.
    virtual bool HasBanner(const std::string& unitId) const = 0;

    /// Interstitial or rewarded.
    virtual std::string Load(AdFormat format, const std::string& unitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& unitId) const = 0;
    virtual std::string Show(AdFormat format, const std::string& unitId) = 0;

    virtual std::string ShowMediationDebugger() = 0;

    /// Once a frame, on the main thread, after the game's Update.
    virtual void Step() {}
    /// Every unit the network has been asked about, in first-use order.
    virtual std::vector<AdUnitStatus> Units() const = 0;
};

}  // namespace services::ads
