#pragma once
// A running engine with the SDK on the local network, a pointer that taps like a finger, and a
// recorder of every callback with the frame and thread it arrived on.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/ui/EventSystem.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"

namespace adstest {

inline const std::string kBanner = "0123456789abcdef";
inline const std::string kInter = "89abcdef01234567";
inline const std::string kRewarded = "fedcba9876543210";
/// Has the shape of an SDK key; it opens nothing.
inline const std::string kTestSdkKey = std::string(40, 'k') + "-" + std::string(45, '7');

/// One callback as game code saw it.
struct Heard {
    std::string name;  // "interstitial.loaded", "rewarded.reward"...
    std::string unit;
    std::string detail;  // error name, reward label, network...
    std::int64_t frame = 0;
    bool onMainThread = false;
    double revenue = 0;
    int amount = 0;
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessFacades(1234);
        m_mainThread = std::this_thread::get_id();
        m_traceId = engine::Trace::AddListener([this](const nlohmann::ordered_json& line) {
            if (line.value("type", "") == "ad") trace.push_back(line);
        });
        // Kept through scene loads, as the game's own event system is.
        auto& events = engine::GameObject::Create("EventSystem");
        events.AddComponent<engine::EventSystem>();
        engine::Object::DontDestroyOnLoad(events);
    }
    void TearDown() override {
        engine::Trace::RemoveListener(m_traceId);
        engine::ResetProcessFacades();
        services::ads::AdSdk::UseNetwork(nullptr);
    }

    /// Installs the local network with `settings`, registers the recorder and initialises with
    /// `sdkKey`; the initialised callback is left to arrive on the next frame.
    void Start(const services::config::LocalAdSettings& settings, const std::string& sdkKey = kTestSdkKey) {
        services::ads::AdSdk::UseLocalNetwork(settings);
        Listen();
        services::ads::AdSdk::SetSdkKey(sdkKey);
        services::ads::AdSdk::InitializeSdk();
    }

    /// Settings with no latency to wait for and short countdowns.
    static services::config::LocalAdSettings Quick() {
        services::config::LocalAdSettings s;
        s.fillRate = 1.0;
        s.loadLatencySeconds = 0.1;
        s.interstitialCountdownSeconds = 1.0;
        s.rewardedCountdownSeconds = 2.0;
        return s;
    }

    void Frame(double dt = 1.0 / 60.0) {
        engine::Input::BeginFrame();
        engine.Tick(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Runs frames for about `seconds` of unscaled time.
    void Run(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }

    /// A finger press and release at a window point (y down), over two frames, then one more
    /// frame for the callbacks it causes.
    void TapAt(engine::Vector2 p) {
        engine::Input::QueuePointerDown(p.x, p.y);
        Frame();
        engine::Input::QueuePointerUp(p.x, p.y);
        Frame();
        Frame();
    }
    void Tap(const services::ads::ScreenRect& r) { TapAt(r.Center()); }

    services::ads::LocalAdNetwork& Local() {
        services::ads::LocalAdNetwork* local = services::ads::AdSdk::Local();
        EXPECT_NE(local, nullptr);
        return *local;
    }

    std::vector<Heard> Named(const std::string& name) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.name == name) out.push_back(h);
        return out;
    }
    int Count(const std::string& name) const { return int(Named(name).size()); }
    /// The callback names heard, in order, e.g. for checking a sequence.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) out.push_back(h.name);
        return out;
    }

    engine::Engine engine;
    engine::LogCapture log;
    std::vector<Heard> heard;
    std::vector<nlohmann::ordered_json> trace;

    void Record(const std::string& name, const std::string& unit, std::string detail, double revenue = 0,
                int amount = 0) {
        heard.push_back({name, unit, std::move(detail), engine::Time::FrameCount(),
                         std::this_thread::get_id() == m_mainThread, revenue, amount});
    }

    /// Subscribes the recorder to every callback of the current SDK.
    void Listen() {
        using services::ads::AdError;
        using services::ads::AdInfo;
        using services::ads::AdReward;
        auto& c = services::ads::AdSdk::Callbacks();
        c.sdk.onInitialized.Add([this](const services::ads::SdkConfiguration& conf) {
            Record("sdk.initialized", "", conf.online ? "online" : "offline");
        });
        auto info = [this](std::string name) {
            return [this, name](const std::string& unit, const AdInfo& i) {
                Record(name, unit, i.networkName, i.revenue);
            };
        };
        auto loadFailed = [this](std::string name) {
            return [this, name](const std::string& unit, const AdError& e) { Record(name, unit, e.Name()); };
        };
        auto displayFailed = [this](std::string name) {
            return [this, name](const std::string& unit, const AdError& e, const AdInfo&) {
                Record(name, unit, e.Name());
            };
        };
        c.banner.onAdLoaded.Add(info("banner.loaded"));
        c.banner.onAdLoadFailed.Add(loadFailed("banner.load_failed"));
        c.banner.onAdClicked.Add(info("banner.clicked"));
        c.banner.onAdRevenuePaid.Add(info("banner.revenue"));
        c.interstitial.onAdLoaded.Add(info("interstitial.loaded"));
        c.interstitial.onAdLoadFailed.Add(loadFailed("interstitial.load_failed"));
        c.interstitial.onAdDisplayed.Add(info("interstitial.displayed"));
        c.interstitial.onAdDisplayFailed.Add(displayFailed("interstitial.display_failed"));
        c.interstitial.onAdClicked.Add(info("interstitial.clicked"));
        c.interstitial.onAdHidden.Add(info("interstitial.hidden"));
        c.interstitial.onAdRevenuePaid.Add(info("interstitial.revenue"));
        c.rewarded.onAdLoaded.Add(info("rewarded.loaded"));
        c.rewarded.onAdLoadFailed.Add(loadFailed("rewarded.load_failed"));
        c.rewarded.onAdDisplayed.Add(info("rewarded.displayed"));
        c.rewarded.onAdDisplayFailed.Add(displayFailed("rewarded.display_failed"));
        c.rewarded.onAdClicked.Add(info("rewarded.clicked"));
        c.rewarded.onAdHidden.Add(info("rewarded.hidden"));
        c.rewarded.onAdReceivedReward.Add([this](const std::string& unit, const AdReward& r, const AdInfo&) {
            Record("rewarded.reward", unit, r.label, 0, r.amount);
        });
        c.rewarded.onAdRevenuePaid.Add(info("rewarded.revenue"));
    }

private:
    std::thread::id m_mainThread;
    int m_traceId = 0;
};

}  // namespace adstest
