// The facade over a backend that answers from its own thread, as a real network's SDK does.

#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "AdsTestSupport.h"

namespace {

using adstest::AdsTest;
using adstest::kInter;
using services::ads::AdFormat;
using services::ads::AdSdk;

// Answers every load from a worker thread, the way a network SDK calls back from its own.
class ThreadedNetwork final : public services::ads::AdNetwork {
public:
    std::string Name() const override { return "threaded test network"; }
    // Initialize and Load both call through this pointer without a null check, so Attach has to
    // come before either of them.
    void Attach(std::shared_ptr<const services::ads::AdReporter> reporter) override { m_reporter = reporter; }
    // Builds the configuration on the calling thread and reports it from a worker, echoing the
    // `online` flag it was given. The worker is joined before the return, so the report has been
    // made by the time the caller goes on.
    void Initialize(bool online) override {
        services::ads::SdkConfiguration c;
        c.isSuccessfullyInitialized = true;
        c.online = online;
        c.networkName = Name();
        // The lambda holds its own copies of the reporter pointer and the configuration. The join
        // keeps the test free of timing, and a std::thread destroyed while still joinable would
        // end the process.
        std::thread([r = m_reporter, c] { r->Initialized(c); }).join();
    }
    std::string CreateBanner(const std::string&, services::ads::BannerPosition) override { return "none"; }
    std::string SetBannerBackgroundColor(const std::string&, engine::Color) override { return "none"; }
    std::string ShowBanner(const std::string&) override { return "none"; }
    std::string HideBanner(const std::string&) override { return "none"; }
    std::string DestroyBanner(const std::string&) override { return "none"; }
    bool HasBanner(const std::string&) const override { return false; }
    // Answers every request with Loaded and keeps no record of it, which is why IsReady stays
    // false and Units stays empty even after a load has been reported.
    std::string Load(AdFormat format, const std::string& unitId) override {
        services::ads::AdInfo info;
        info.adUnitId = unitId;
        info.format = format;
        info.networkName = Name();
        std::thread([r = m_reporter, format, unitId, info] { r->Loaded(format, unitId, info); }).join();
        return "asked";
    }
    bool IsReady(AdFormat, const std::string&) const override { return false; }
    std::string Show(AdFormat, const std::string&) override { return "none"; }
    std::string ShowMediationDebugger() override { return "none"; }
    std::vector<services::ads::AdUnitStatus> Units() const override { return {}; }

private:
    std::shared_ptr<const services::ads::AdReporter> m_reporter;
};

// Start() is not used here because it would install the local network. The same steps are made by
// hand: install, listen, set the key, initialise.
TEST_F(AdsTest, ABackendCallingBackFromAnotherThreadReachesGameCodeOnTheMainThread) {
    AdSdk::UseNetwork([] { return std::make_unique<ThreadedNetwork>(); });
    // Follows UseNetwork so that the recorder subscribes to the SDK now in use, and precedes
    // InitializeSdk so that the first report has a listener.
    Listen();
    AdSdk::SetSdkKey(adstest::kTestSdkKey);
    AdSdk::InitializeSdk();
    AdSdk::LoadInterstitial(kInter);
    // Local() gives a pointer only when the backend is the local network, and here it is the
    // threaded one.
    EXPECT_EQ(AdSdk::Local(), nullptr);
    // Both workers have been joined by now, so both reports have already been made. An empty
    // recorder therefore shows that they are waiting for a frame, not that they are late.
    EXPECT_TRUE(heard.empty()) << "a report is never raised on the reporting thread";

    // One frame delivers both waiting reports, in the order in which they were made.
    Frame();
    // Asserted rather than expected, because heard[1] is read below.
    ASSERT_EQ(Names(), (std::vector<std::string>{"sdk.initialized", "interstitial.loaded"}));
    for (const adstest::Heard& h : heard) EXPECT_TRUE(h.onMainThread) << h.name;
    EXPECT_EQ(heard[1].detail, "threaded test network");
}

// The report is made while the callback set is alive and the set is released before the frame that
// would deliver it. The reporter must not keep the set alive itself, and whether it still exists
// has to be looked at on delivery.
TEST_F(AdsTest, ReportsForAnSdkThatHasGoneAreDropped) {
    auto callbacks = std::make_shared<services::ads::AdCallbacks>();
    // The handler is destroyed along with the callback set, so the count sits in shared storage
    // that the test can still read afterwards.
    auto raised = std::make_shared<int>(0);
    callbacks->interstitial.onAdLoaded.Add(
        [raised](const std::string&, const services::ads::AdInfo&) { ++*raised; });
    services::ads::AdReporter reporter(callbacks);
    reporter.Loaded(AdFormat::Interstitial, kInter, {});
    // Lets go of the last strong reference the test holds; the reporter was built from the same
    // pointer but must not count as an owner.
    callbacks.reset();
    Frame();
    EXPECT_EQ(*raised, 0);
    EXPECT_TRUE(log.Contains("dropped")) << log.Text();
}

// Records which callback of the whole set a report raised.
void HearAll(services::ads::AdCallbacks& c, std::shared_ptr<std::vector<std::string>> heard) {
    using services::ads::AdError;
    using services::ads::AdInfo;
    // Makes a handler for the callbacks that pass an AdInfo. `heard` is captured by value, so the
    // handlers stay valid after HearAll returns, and `name` may be kept as a bare pointer because
    // string literals are passed.
    auto info = [heard](const char* name) {
        return [heard, name](const std::string&, const AdInfo&) { heard->push_back(name); };
    };
    auto failed = [heard](const char* name) {
        return [heard, name](const std::string&, const AdError&) { heard->push_back(name); };
    };
    auto displayFailed = [heard](const char* name) {
        return [heard, name](const std::string&, const AdError&, const AdInfo&) { heard->push_back(name); };
    };
    c.banner.onAdLoaded.Add(info("banner.loaded"));
    c.banner.onAdLoadFailed.Add(failed("banner.load_failed"));
    c.banner.onAdClicked.Add(info("banner.clicked"));
    c.banner.onAdRevenuePaid.Add(info("banner.revenue_paid"));
    // Only the first entry spells out std::pair: it fixes the element type and the braced entries
    // convert to it. All entries must thus share one callback type, so the failure callbacks,
    // which take other arguments, are added separately below.
    for (auto [set, name] : {std::pair{&c.interstitial.onAdLoaded, "interstitial.loaded"},
                             {&c.interstitial.onAdDisplayed, "interstitial.displayed"},
                             {&c.interstitial.onAdClicked, "interstitial.clicked"},
                             {&c.interstitial.onAdHidden, "interstitial.hidden"},
                             {&c.interstitial.onAdRevenuePaid, "interstitial.revenue_paid"},
                             {&c.rewarded.onAdLoaded, "rewarded.loaded"},
                             {&c.rewarded.onAdDisplayed, "rewarded.displayed"},
                             {&c.rewarded.onAdClicked, "rewarded.clicked"},
                             {&c.rewarded.onAdHidden, "rewarded.hidden"},
                             {&c.rewarded.onAdRevenuePaid, "rewarded.revenue_paid"}})
        set->Add(info(name));
    c.interstitial.onAdLoadFailed.Add(failed("interstitial.load_failed"));
    c.rewarded.onAdLoadFailed.Add(failed("rewarded.load_failed"));
    c.interstitial.onAdDisplayFailed.Add(displayFailed("interstitial.display_failed"));
    c.rewarded.onAdDisplayFailed.Add(displayFailed("rewarded.display_failed"));
}

// Runs 3 formats by 7 reports, 21 combinations, each with a callback set of its own so that
// nothing heard in one can count in another.
TEST_F(AdsTest, EachReportRaisesItsOwnCallbackOfItsFormatAndNoOther) {
    using services::ads::AdReporter;
    struct Report {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*send)(const AdReporter&, AdFormat);
    };
    const Report reports[] = {
        {"loaded", [](const AdReporter& r, AdFormat f) { r.Loaded(f, "unit", {}); }},
        {"load_failed", [](const AdReporter& r, AdFormat f) { r.LoadFailed(f, "unit", {}); }},
        {"displayed", [](const AdReporter& r, AdFormat f) { r.Displayed(f, "unit", {}); }},
        {"display_failed", [](const AdReporter& r, AdFormat f) { r.DisplayFailed(f, "unit", {}, {}); }},
        {"clicked", [](const AdReporter& r, AdFormat f) { r.Clicked(f, "unit", {}); }},
        {"hidden", [](const AdReporter& r, AdFormat f) { r.Hidden(f, "unit", {}); }},
        {"revenue_paid", [](const AdReporter& r, AdFormat f) { r.RevenuePaid(f, "unit", {}); }},
    };
    // Runs parallel to `reports` by index, so the two must be changed together. The true entries,
    // 2, 3 and 5, are displayed, display_failed and hidden.
    const bool fullscreenOnly[] = {false, false, true, true, false, true, false};
    for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
        for (std::size_t i = 0; i < std::size(reports); ++i) {
            // Must match the strings used in HearAll: the interstitial format with "loaded" gives
            // "interstitial.loaded".
            const std::string expected =
                std::string(services::ads::AdFormatName(format)) + "." + reports[i].what;
            SCOPED_TRACE(expected);
            auto callbacks = std::make_shared<services::ads::AdCallbacks>();
            auto heard = std::make_shared<std::vector<std::string>>();
            HearAll(*callbacks, heard);
            AdReporter reporter(callbacks);
            reports[i].send(reporter, format);
            Frame();
            if (format == AdFormat::Banner && fullscreenOnly[i]) {
                EXPECT_TRUE(heard->empty()) << "a banner has no such callback";
            } else {
                // Comparing the whole list checks two things at once: the right callback came
                // exactly once, and no other subscribed one came with it.
                EXPECT_EQ(*heard, std::vector<std::string>{expected});
            }
        }
    }
}

TEST_F(AdsTest, AHandlerThatThrowsIsLoggedAndLaterCallbacksStillArrive) {
    AdSdk::UseLocalNetwork(Quick());
    // Added before Start subscribes the recorder, and expected to remain although Start installs
    // the local network a second time.
    AdSdk::Callbacks().sdk.onInitialized.Add(
        [](const services::ads::SdkConfiguration&) { throw std::runtime_error("handler fault"); });
    Start(Quick());
    Frame();
    AdSdk::LoadInterstitial(kInter);
    // 0.3 s is 18 frames at 60 per second, well past the 0.1 s load latency that Quick() sets.
    Run(0.3);
    EXPECT_TRUE(log.Contains("handler fault")) << log.Text();
    EXPECT_EQ(Count("interstitial.loaded"), 1);
}

}  // namespace
