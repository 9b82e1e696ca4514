#pragma once
// An ad network for tests that does only what the test says: it records every call the SDK passes
// on, answers loads when told (or at once, with fillOnLoad), and reports displays, closes,
// rewards, revenue and failures on demand. Reports reach the game on the next frame, as from any
// network. Install it for one test with ScopedFakeAds (ScreenKit.h) and reach it with Current().

#include <memory>
#include <string>
#include <vector>

#include "services/ads/AdNetwork.h"

namespace GameTest {

class FakeAdNetwork final : public services::ads::AdNetwork {
public:
    using AdFormat = services::ads::AdFormat;

    /// The current engine's network when it is a FakeAdNetwork, else nullptr.
    static FakeAdNetwork* Current();

    /// Loads fill on their own: the unit turns ready and Loaded is reported.
    bool fillOnLoad = true;
    /// CreateBanner makes no banner, as a network that cannot place one.
    bool refuseBanner = false;
    /// Every call, "<Call> <format> <unit id>" (e.g. "Load rewarded 0123..."), oldest first.
    std::vector<std::string> calls;

    std::string Name() const override { return "Fake network"; }
    void Attach(std::shared_ptr<const services::ads::AdReporter> reporter) override {
        m_reporter = std::move(reporter);
    }
    void Initialize(bool online) override;
    std::string CreateBanner(const std::string& unitId, services::ads::BannerPosition position) override;
    std::string SetBannerBackgroundColor(const std::string& unitId, engine::Color color) override;
    std::string ShowBanner(const std::string& unitId) override;
    std::string HideBanner(const std::string& unitId) override;
    std::string DestroyBanner(const std::string& unitId) override;
    bool HasBanner(const std::string& unitId) const override {
        return m_bannerCreated && unitId == m_banner.unitId;
    }
    std::string Load(AdFormat format, const std::string& unitId) override;
    bool IsReady(AdFormat format, const std::string& unitId) const override;
    /// Takes the loaded ad and reports Displayed (a show with nothing ready reports DisplayFailed).
    std::string Show(AdFormat format, const std::string& unitId) override;
    std::string ShowMediationDebugger() override;
    std::vector<services::ads::AdUnitStatus> Units() const override { return {}; }

    /// Calls that start with `prefix` (e.g. "Load interstitial").
    int Count(const std::string& prefix) const;
    /// Makes a unit of `format` ready (or not) without a report.
    void SetReady(AdFormat format, bool ready);
    bool debuggerShown = false;

    // ---- reports, for the unit last used with that format
    void ReportLoaded(AdFormat format);
    void ReportLoadFailed(AdFormat format);
    void ReportDisplayFailed(AdFormat format);
    void ReportHidden(AdFormat format);
    void ReportRevenue(AdFormat format);
    void ReportClicked(AdFormat format);
    void ReportReward();

private:
    struct Slot {
        std::string unitId;
        bool ready = false;
    };
    Slot& SlotOf(AdFormat format);
    const Slot& SlotOf(AdFormat format) const;
    services::ads::AdInfo Info(AdFormat format) const;

    std::shared_ptr<const services::ads::AdReporter> m_reporter;
    Slot m_banner;
    bool m_bannerCreated = false;
    Slot m_interstitial;
    Slot m_rewarded;
};

}  // namespace GameTest
