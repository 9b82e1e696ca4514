// The facade over a backend that answers from its own thread, as a real network's SDK does.

#include <memory>
#include <stdexcept>
#include <thread>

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
    // Initialize and Load each copy this pointer into their worker thread and call through it, so
    // Attach has to run before either of them.
    void Attach(std::shared_ptr<const services::ads::AdReporter> reporter) override { m_reporter = reporter; }
    void Initialize(bool online) override {
        services::ads::SdkConfiguration c;
        c.isSuccessfullyInitialized = true;
        c.online = online;
        c.networkName = Name();
        // The join makes the report finish before Initialize returns. It still comes from another
        // thread id, yet the test has no timing race.
        std::thread([r = m_reporter, c] { r->Initialized(c); }).join();
    }
    std::string CreateBanner(const std::string&, services::ads::BannerPosition) override { return "none"; }
    std::string SetBannerBackgroundColor(const std::string&, engine::Color) override { return "none"; }
    std::string ShowBanner(const std::string&) override { return "none"; }
    std::string HideBanner(const std::string&) override { return "none"; }
    std::string DestroyBanner(const std::string&) override { return "none"; }
    bool HasBanner(const std::string&) const override { return false; }
    std::string Load(AdFormat format, const std::string& unitId) override {
        services::ads::AdInfo info;
        info.adUnitId = unitId;
        info.format = format;
        info.networkName = Name();
        // The unit id and info are captured by value, so the thread works on its own copies.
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

TEST_F(AdsTest, ABackendCallingBackFromAnotherThreadReachesGameCodeOnTheMainThread) {
    // The network is chosen before Listen, because Listen subscribes to whatever
    // AdSdk::Callbacks() returns at that moment.
    AdSdk::UseNetwork([] { return std::make_unique<ThreadedNetwork>(); });
    Listen();
    AdSdk::SetSdkKey(adstest::kTestSdkKey);
    AdSdk::InitializeSdk();
    AdSdk::LoadInterstitial(kInter);
    EXPECT_EQ(AdSdk::Local(), nullptr);
    // Both worker threads have been joined by now, so an empty list means the reports are waiting
    // for a frame, not that they are late.
    EXPECT_TRUE(heard.empty()) << "a report is never raised on the reporting thread";

    Frame();
    // One frame delivers both reports in the order they were made. The ASSERT also guards the
    // heard[1] access below.
    ASSERT_EQ(Names(), (std::vector<std::string>{"sdk.initialized", "interstitial.loaded"}));
    for (const adstest::Heard& h : heard) EXPECT_TRUE(h.onMainThread) << h.name;
    EXPECT_EQ(heard[1].detail, "threaded test network");
}

TEST_F(AdsTest, ReportsForAnSdkThatHasGoneAreDropped) {
    auto callbacks = std::make_shared<services::ads::AdCallbacks>();
    // The counter has its own owner, so it can still be read after the callbacks are destroyed.
    auto raised = std::make_shared<int>(0);
    callbacks->interstitial.onAdLoaded.Add(
        [raised](const std::string&, const services::ads::AdInfo&) { ++*raised; });
    services::ads::AdReporter reporter(callbacks);
    reporter.Loaded(AdFormat::Interstitial, kInter, {});
    // The report is made while the callbacks live, and they go before the frame that would deliver
    // it.
    callbacks.reset();
    Frame();
    EXPECT_EQ(*raised, 0);
    EXPECT_TRUE(log.Contains("dropped")) << log.Text();
}

TEST_F(AdsTest, AHandlerThatThrowsIsLoggedAndLaterCallbacksStillArrive) {
    AdSdk::UseLocalNetwork(Quick());
    // Added before Start registers the recorder. Start calls UseLocalNetwork again, so the test
    // also relies on this subscription outliving that call.
    AdSdk::Callbacks().sdk.onInitialized.Add(
        [](const services::ads::SdkConfiguration&) { throw std::runtime_error("handler fault"); });
    Start(Quick());
    Frame();
    AdSdk::LoadInterstitial(kInter);
    // 0.3 s is 18 frames, well past the 0.1 s latency from Quick().
    Run(0.3);
    EXPECT_TRUE(log.Contains("handler fault")) << log.Text();
    EXPECT_EQ(Count("interstitial.loaded"), 1);
}

}  // namespace
