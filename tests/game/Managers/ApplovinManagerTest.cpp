// The advertising manager on a fake network: its start-up calls, the banner, interstitial pacing,
// the rewarded show, the reload policy after each callback, its log lines and events, and its
// survival across reloads.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/Levels/LevelManager.h"
#include "services/ads/AdFormat.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/config/HouseAdUnits.h"
#include "tests/game/support/ScreenLevel.h"

namespace {

using Managers::ApplovinManager;
using ScreensTest::ScreenLevel;
using ScreensTest::ScreenLevelOptions;
using services::ads::AdFormat;

// These must equal the unit ids in the level's ad settings. The fake network writes them into its
// call records, so the expected calls below are built from them.
const std::string kBanner = "0123456789abcdef";
const std::string kInter = "1111222233334444";
const std::string kRewarded = "aaaabbbbccccdddd";

// A hand-driven local clock for one manager's pacing.
struct ManualClock {
    // Starts 438,000 hours after the clock's epoch, so that a zero time point lies far in the
    // past.
    ApplovinManager::Clock::time_point now =
        ApplovinManager::Clock::time_point(std::chrono::hours(24 * 365 * 50));
    explicit ManualClock(ApplovinManager& ads) : m_ads(&ads) {
        // The manager keeps a function that holds this object's address. The clock therefore has
        // to stay where it is, which is why copying is deleted (and with it moving), and must
        // withdraw the function before it dies.
        ads.SetNowSource([this] { return now; });
    }
    ~ManualClock() {
        // The reference tests false once the manager has been destroyed, so the clock may outlive
        // it without calling into a dead object.
        if (m_ads) m_ads->SetNowSource(nullptr);
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void AdvanceMinutes(double minutes) {
        // Fractional minutes are converted to the clock's own tick: 2.01 minutes become 120.6
        // seconds.
        now += std::chrono::duration_cast<ApplovinManager::Clock::duration>(
            std::chrono::duration<double, std::ratio<60>>(minutes));
    }

private:
    engine::Ref<ApplovinManager> m_ads;
};

// Counts raises of one of the manager's events.
struct Counter : engine::Component {
    int raised = 0;
    void Raise() { ++raised; }
};

// Puts a counter on a new object of its own and subscribes it. To unsubscribe, Remove needs the
// same pointer and the same method.
Counter& Listen(engine::Event<>& event) {
    engine::BuildScope scope;
    auto& counter = engine::GameObject::Create("Counter").AddComponent<Counter>();
    event.Add(&counter, &Counter::Raise);
    return counter;
}

TEST(ApplovinManagerStart, StartsTheSdkCreatesTheBannerLoadsBothFormatsThenShowsTheBannerOnce) {
    ScreenLevel s;
    ASSERT_TRUE(ApplovinManager::Instance);
    EXPECT_EQ(s.Ads().bannerId, kBanner);
    EXPECT_EQ(s.Ads().interId, kInter);
    EXPECT_EQ(s.Ads().rewardedId, kRewarded);
    // The order matters as well as the content: the banner is created before it is coloured, and
    // shown only after both loads have been asked for.
    const std::vector<std::string> expected = {
        "Initialize online",
        "CreateBanner banner " + kBanner + " bottom_center",
        "SetBannerBackgroundColor banner " + kBanner + " black",
        "Load interstitial " + kInter,
        "Load rewarded " + kRewarded,
        "ShowBanner banner " + kBanner,
    };
    // Must be an assertion that stops the test, because the range built next would run past the
    // end of a shorter list.
    ASSERT_GE(s.Fake().calls.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(s.Fake().calls.begin(), s.Fake().calls.begin() + long(expected.size())),
        expected);
    EXPECT_EQ(s.Count(s.world.Events(), "banner_started"), 1);

    // The start event was sent with the show; the completed event waits for the network's loaded
    // report, which reaches the manager in the next frame.
    s.Fake().ReportLoaded(AdFormat::Banner);
    s.Frame();
    EXPECT_EQ(s.Count(s.world.Events(), "banner_completed"), 1);
}

TEST(ApplovinManagerStart, SurvivesReloadsAndTheCopyInTheNewSceneDestroysItself) {
    ScreenLevel s;
    ApplovinManager* first = ApplovinManager::Instance.Get();
    // The new scene builds a second manager. Instance must still point to the first one, and the
    // counts of one below show that the copy neither started the SDK nor showed a banner before it
    // went.
    Levels::LevelManager::ReloadScene();
    s.Frames(2);
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(ApplovinManager::Instance.Get(), first);
    EXPECT_FALSE(s.ads);  // the new scene's copy is gone
    EXPECT_EQ(s.Fake().Count("Initialize"), 1);
    EXPECT_EQ(s.Fake().Count("ShowBanner"), 1);
    EXPECT_EQ(s.Count(s.world.Events(), "banner_started"), 1);
}

TEST(ApplovinManagerStart, WithoutConfigurationItSaysSoAndNeverAsksForALoad) {
    GameTest::GameWorld world;
    // The factory has to be in place before the level is built, because the manager asks for its
    // network while starting up.
    services::ads::AdSdk::UseNetwork([] { return std::make_unique<GameTest::FakeAdNetwork>(); });
    world.LoadLevel([] {
        GameTest::FlowLevelOptions flow;
        flow.routes = 1;
        flow.stops = 2;
        flow.generationStops = {};
        GameTest::BuildFlowLevel(flow);
        // No settings at all is a different case from ads switched off: here the SDK is still
        // initialized, in its offline mode, but no unit is created or loaded.
        GameTest::AddApplovinManager(0.0f, std::nullopt);
    });
    world.Step(30);
    // The factory is removed only after the frames in which the manager started. The network it
    // made is still reached through Current below.
    services::ads::AdSdk::UseNetwork(nullptr);
    EXPECT_TRUE(world.Log().Contains("ads are not configured"));
    auto& fake = *GameTest::FakeAdNetwork::Current();
    EXPECT_EQ(fake.Count("Initialize offline"), 1);
    EXPECT_EQ(fake.Count("Load"), 0);
    EXPECT_EQ(fake.Count("CreateBanner"), 0);
    const std::vector<std::string> events = world.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "banner_started"), 0) << "no banner was created";
    // Both shows decline without an exception or a call to the network's show, so game code can
    // ask without first checking whether ads are configured.
    EXPECT_FALSE(ApplovinManager::Instance->ShowInterstitial());
    EXPECT_FALSE(ApplovinManager::Instance->ShowRewardedAd());
    EXPECT_EQ(fake.Count("Show"), 0);
}

// "banner_started" means a banner can be on screen: none is sent when ads are off, when no
// banner unit is configured, or when the network made no banner.
TEST(ApplovinManagerStart, BannerStartedIsSentOnlyForABannerTheSdkCreated) {
    // The reason given here is expected word for word in the log line checked further down.
    services::config::AdsSettings off;
    off.source = services::config::AdsSource::Off;
    off.offlineReason = "turned off by test.toml: [ads] enabled = false";
    services::config::AdsSettings noBannerUnit = GameTest::TestAdsSettings();
    // Only the banner is taken away. The interstitial and rewarded units stay configured, hence
    // the two loads expected for this case.
    noBannerUnit.bannerId.clear();
    struct Case {
        const char* name;
        services::config::AdsSettings settings;
        // Makes the fake create no banner although the unit id is valid, which separates a missing
        // id from a refusal by the network.
        bool refuseBanner;
        int loads;  // interstitial and rewarded loads asked at start-up
    };
    for (const Case& c : {Case{"ads off", off, false, 0}, Case{"no banner unit", noBannerUnit, false, 2},
                          Case{"the network makes no banner", GameTest::TestAdsSettings(), true, 2}}) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so one case's settings do not reach the next. It is declared
        // before the world and is therefore destroyed after it, which keeps the settings in force
        // while the level is torn down.
        GameTest::ScopedAds scope(GameTest::ScopedAds::Network::Fake, c.settings);
        const bool refuse = c.refuseBanner;
        services::ads::AdSdk::UseNetwork([refuse] {
            auto fake = std::make_unique<GameTest::FakeAdNetwork>();
            fake->refuseBanner = refuse;
            return fake;
        });
        GameTest::GameWorld world;
        world.LoadLevel([&c] {
            GameTest::FlowLevelOptions flow;
            flow.routes = 1;
            flow.stops = 2;
            flow.generationStops = {};
            GameTest::BuildFlowLevel(flow);
            GameTest::AddApplovinManager(0.0f, c.settings);
        });
        // Thirty frames leave time for a late banner show or load to turn up before the counts are
        // taken.
        world.Step(30);
        ASSERT_TRUE(ApplovinManager::Instance);
        const std::vector<std::string> events = world.Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "banner_started"), 0);
        auto& fake = *GameTest::FakeAdNetwork::Current();
        EXPECT_EQ(fake.Count("ShowBanner"), 0);
        EXPECT_EQ(fake.Count("SetBannerBackgroundColor"), 0);
        EXPECT_EQ(fake.Count("Load"), c.loads);
        // The failure message reads calls.front(), which is evaluated only when the check fails,
        // and then the list has at least one entry.
        if (c.settings.source == services::config::AdsSource::Off) {
            // Off means the SDK is never started: nothing is asked of the network at all.
            EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
            EXPECT_TRUE(world.Log().Contains("ads are off (turned off by test.toml: [ads] enabled = false)"));
            EXPECT_FALSE(ApplovinManager::Instance->ShowInterstitial());
            EXPECT_FALSE(ApplovinManager::Instance->ShowRewardedAd());
            EXPECT_TRUE(fake.calls.empty()) << "a declined show asks for no load either";
        }
    }
}

// The default of a fresh checkout: the local network's house ads with no SDK key, every format.
TEST(ApplovinManagerStart, HouseAdsNeedNoKeyAndServeEveryFormat) {
    services::config::AdsSettings house;
    house.source = services::config::AdsSource::House;
    house.bannerId = services::config::HouseAdUnits::kBanner;
    house.interstitialId = services::config::HouseAdUnits::kInterstitial;
    house.rewardedId = services::config::HouseAdUnits::kRewarded;
    // Online although there is no key: the local network serves these units itself, and the test
    // expects IsOnline to report it.
    house.online = true;
    house.offlineReason.clear();
    ScreenLevelOptions options;
    options.network = GameTest::ScopedAds::Network::House;
    options.adsSettings = house;
    ScreenLevel s(options);
    auto* local = services::ads::AdSdk::Local();
    ASSERT_NE(local, nullptr);
    // The creative is not there at once, so frames are run until it arrives. The checks on the
    // rectangle and the event make sense only after that.
    ASSERT_TRUE(s.Until([&] { return local->BannerHasCreative(house.bannerId); }));
    EXPECT_TRUE(services::ads::AdSdk::IsOnline());
    EXPECT_TRUE(local->BannerRect(house.bannerId).has_value()) << "the banner is on screen";
    EXPECT_EQ(s.Count(s.world.Events(), "banner_started"), 1);
    EXPECT_TRUE(s.Ads().ShowRewardedAd());
    // Stops the test if no ad is showing, because the next line reads through the pointer.
    ASSERT_TRUE(local->ShowingAd());
    EXPECT_EQ(local->ShowingAd()->format, AdFormat::Rewarded);
    // The levels are compared as numbers, so this relies on Warning ranking above the harmless
    // levels; an error fails the check as well.
    for (const auto& line : s.world.Log().Lines())
        EXPECT_LT(int(line.level), int(engine::Log::Level::Warning))
            << "a fresh checkout logs no warning: " << line.text;
}

TEST(ApplovinManagerInterstitial, PacingCountsMinutesFromTheLastCloseStrictly) {
    ScreenLevelOptions options;
    options.minutesToInterstitial = 2.0f;
    ScreenLevel s(options);
    // Installed before the first show, so that the time of the first close is taken from this
    // clock and can be compared exactly.
    ManualClock clock(s.Ads());
    s.Frame();  // the first load has filled
    // The first interstitial of a run is due at once, whatever the pacing.
    ASSERT_TRUE(s.Ads().ShowInterstitial());
    EXPECT_EQ(s.Count(s.world.Events(), "interstitial_started"), 1);
    // The pacing starts from the moment the ad is closed, not from the moment it was shown, so the
    // close has to be reported before the cases below mean anything.
    s.Fake().ReportHidden(AdFormat::Interstitial);
    s.Frames(2);  // closed, reloaded, filled again
    EXPECT_EQ(s.Ads().LastInterstitial(), clock.now);

    struct Case {
        double minutesAfterClose;
        bool shown;
    };
    // With a pacing of 2 minutes, 1.0 is too early and 2.0 is declined too, since the wait must be
    // exceeded and not just reached; 2.01 is enough.
    for (const Case c : {Case{1.0, false}, Case{2.0, false}, Case{2.01, true}}) {
        SCOPED_TRACE(c.minutesAfterClose);
        const auto lastClose = s.Ads().LastInterstitial();
        // Each case starts again from the last close, so the minutes do not add up: the second
        // case stands at 2.0 minutes and not at 3.0. Declined shows leave the time of the last
        // close alone.
        clock.now = lastClose;
        clock.AdvanceMinutes(c.minutesAfterClose);
        const int loadsBefore = s.Fake().Count("Load interstitial");
        EXPECT_EQ(s.Ads().ShowInterstitial(), c.shown);
        // A declined show still asks for a load, even with one loaded.
        EXPECT_EQ(s.Fake().Count("Load interstitial"), loadsBefore + (c.shown ? 0 : 1));
    }
    // One is the first show of the run, the other the case at 2.01 minutes.
    EXPECT_EQ(s.Fake().Count("Show interstitial"), 2);
}

TEST(ApplovinManagerInterstitial, NotReadyDeclinesAndAsksForALoad) {
    ScreenLevel s;
    s.Fake().SetReady(AdFormat::Interstitial, false);
    // Counted after start-up, which has already asked for a load of its own; only the difference
    // belongs to the declined show.
    const int loads = s.Fake().Count("Load interstitial");
    EXPECT_FALSE(s.Ads().ShowInterstitial());
    EXPECT_EQ(s.Fake().Count("Load interstitial"), loads + 1);
    EXPECT_EQ(s.Fake().Count("Show interstitial"), 0);
    EXPECT_EQ(s.Count(s.world.Events(), "interstitial_started"), 0);
}

TEST(ApplovinManagerRewarded, AReadyAdShowsAndRaisesStartedBeforeReturning) {
    ScreenLevel s;
    s.Frame();
    // The listener is added before the show, and no frame is stepped before the check, so the
    // event must have been raised inside the call.
    Counter& started = Listen(s.Ads().OnRewardedAdStartedEvent);
    EXPECT_TRUE(s.Ads().ShowRewardedAd());
    EXPECT_EQ(started.raised, 1);
    EXPECT_EQ(s.Fake().Count("Show rewarded " + kRewarded), 1);

    // With nothing ready the same call returns false, raises no further event and asks for one
    // load, so a later attempt can succeed.
    s.Fake().SetReady(AdFormat::Rewarded, false);
    const int loads = s.Fake().Count("Load rewarded");
    EXPECT_FALSE(s.Ads().ShowRewardedAd());
    EXPECT_EQ(started.raised, 1);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads + 1);
}

TEST(ApplovinManagerRewarded, EachLoadFailureSchedulesExactlyOneLoadOneGameSecondLater) {
    ScreenLevel s;
    // Loads asked for from here on get no answer. A filled or failed retry would bring callbacks
    // of its own and blur the counts.
    s.Fake().fillOnLoad = false;
    const int loads = s.Fake().Count("Load rewarded");
    // Both failures are reported before a frame delivers them. Each schedules its own retry and
    // they are not merged, hence the two extra loads below.
    s.Fake().ReportLoadFailed(AdFormat::Rewarded);
    s.Fake().ReportLoadFailed(AdFormat::Rewarded);
    s.Frame();  // both failures arrive
    EXPECT_TRUE(s.world.Log().Contains("Rewarded ad failed to load with error code: NoFill"));
    // At 0.9 seconds neither retry is due; the next 0.2 carry the clock to 1.1. The two seconds
    // after that show that a retry happens once and does not repeat.
    s.Seconds(0.9);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads);
    s.Seconds(0.2);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads + 2);
    s.Seconds(2.0);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads + 2);

    // The retry waits on game time: a stopped clock (the settings panel) holds it.
    s.Fake().ReportLoadFailed(AdFormat::Rewarded);
    s.Frame();
    // Time is stopped only after the frame that delivered the failure, so the retry is already
    // waiting. Two real seconds then add no game time, and the load comes 1.1 seconds after the
    // clock runs again.
    engine::Time::SetTimeScale(0.0f);
    s.Seconds(2.0);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads + 2);
    engine::Time::SetTimeScale(1.0f);
    s.Seconds(1.1);
    EXPECT_EQ(s.Fake().Count("Load rewarded"), loads + 3);
}

// Each SDK callback: its log line, the event it raises and the load it asks for.
TEST(ApplovinManagerCallbacks, EachCallbackLogsRaisesAndReloadsAsItShould) {
    struct Case {
        const char* name;
        std::function<void(GameTest::FakeAdNetwork&)> report;
        const char* logLine;  // nullptr: none expected
        // A plain function pointer that picks the event from the manager, so the lambdas in the
        // table cannot capture anything. Null means that the case has no event to check.
        engine::Event<>* (*event)(ApplovinManager&);
        const char* reload;  // "Load interstitial", "Load rewarded" or nullptr
    };
    using F = GameTest::FakeAdNetwork;
    // The two load failures differ. A failed interstitial asks for its next load in the same
    // frame, while a failed rewarded ad only schedules one for a game second later, so its reload
    // entry is null. That retry must not fall due in the frames of the cases after it, or one of
    // them would count an extra load.
    const std::vector<Case> cases = {
        {"banner load failed", [](F& f) { f.ReportLoadFailed(AdFormat::Banner); },
         "Banner ad failed to load with error code: NoFill", nullptr, nullptr},
        {"banner clicked", [](F& f) { f.ReportClicked(AdFormat::Banner); }, "Banner ad clicked", nullptr,
         nullptr},
        {"banner revenue", [](F& f) { f.ReportRevenue(AdFormat::Banner); }, "Banner ad revenue paid", nullptr,
         nullptr},
        {"interstitial loaded", [](F& f) { f.ReportLoaded(AdFormat::Interstitial); }, "Interstitial loaded",
         nullptr, nullptr},
        {"interstitial load failed", [](F& f) { f.ReportLoadFailed(AdFormat::Interstitial); }, nullptr,
         [](ApplovinManager& m) { return &m.OnInterstitialFailedEvent; }, "Load interstitial"},
        {"interstitial display failed", [](F& f) { f.ReportDisplayFailed(AdFormat::Interstitial); },
         "Interstitial failed to display with error code: AdDisplayFailed",
         [](ApplovinManager& m) { return &m.InterstitialFailedToDisplayEvent; }, "Load interstitial"},
        {"interstitial hidden", [](F& f) { f.ReportHidden(AdFormat::Interstitial); },
         "Interstitial dismissed", [](ApplovinManager& m) { return &m.OnInterstitialDismissedEvent; },
         "Load interstitial"},
        {"interstitial revenue", [](F& f) { f.ReportRevenue(AdFormat::Interstitial); },
         "Interstitial revenue paid", nullptr, nullptr},
        {"rewarded loaded", [](F& f) { f.ReportLoaded(AdFormat::Rewarded); }, "Rewarded ad loaded", nullptr,
         nullptr},
        {"rewarded load failed", [](F& f) { f.ReportLoadFailed(AdFormat::Rewarded); },
         "Rewarded ad failed to load with error code: NoFill",
         [](ApplovinManager& m) { return &m.OnRewardedAdFailedEvent; }, nullptr},
        {"rewarded display failed", [](F& f) { f.ReportDisplayFailed(AdFormat::Rewarded); },
         "Rewarded ad failed to display with error code: AdDisplayFailed",
         [](ApplovinManager& m) { return &m.OnRewardedAdFailedToDisplayEvent; }, "Load rewarded"},
        {"rewarded clicked", [](F& f) { f.ReportClicked(AdFormat::Rewarded); }, "Rewarded ad clicked",
         nullptr, nullptr},
        {"rewarded hidden", [](F& f) { f.ReportHidden(AdFormat::Rewarded); }, "Rewarded ad dismissed",
         nullptr, "Load rewarded"},
        {"rewarded reward", [](F& f) { f.ReportReward(); }, "Rewarded ad received reward",
         [](ApplovinManager& m) { return &m.OnRewardedAdReceivedRewardEvent; }, nullptr},
        {"rewarded revenue", [](F& f) { f.ReportRevenue(AdFormat::Rewarded); }, "Rewarded ad revenue paid",
         [](ApplovinManager& m) { return &m.OnRewardedAdRevenuePaidEvent; }, nullptr},
    };
    ScreenLevel s;
    s.Frame();
    // Set after the start-up loads have filled. Otherwise a reload asked for by one case would
    // answer with a loaded callback and its log line during the next.
    s.Fake().fillOnLoad = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log lines are counted for one case at a time, so those of earlier cases have to go
        // first.
        s.world.Log().Clear();
        Counter* counter = c.event ? &Listen(*c.event(s.Ads())) : nullptr;
        // Loads add up over the whole table, so each case is judged by the difference from the
        // counts taken just before its report.
        const int interLoads = s.Fake().Count("Load interstitial");
        const int rewardedLoads = s.Fake().Count("Load rewarded");
        // The report only hands the callback over; the manager acts on it in the frame that
        // follows, so the checks come after that frame.
        c.report(s.Fake());
        s.Frame();
        if (c.logLine) {
            EXPECT_EQ(s.world.Log().Count(c.logLine), 1) << s.world.Log().Text();
        }
        if (counter) {
            EXPECT_EQ(counter->raised, 1);
            // Unsubscribes the counter once its case is done, so no listener from the table is
            // left on the manager's events.
            c.event(s.Ads())->Remove(counter, &Counter::Raise);
        }
        // For a case without a reload the name matches neither format, so both counts must stay as
        // they were. A case with one must raise its own format by exactly one and leave the other
        // alone.
        const std::string reload = c.reload ? c.reload : "";
        EXPECT_EQ(s.Fake().Count("Load interstitial"), interLoads + (reload == "Load interstitial" ? 1 : 0));
        EXPECT_EQ(s.Fake().Count("Load rewarded"), rewardedLoads + (reload == "Load rewarded" ? 1 : 0));
    }
    // A close reports the analytics event too.
    EXPECT_EQ(s.Count(s.world.Events(), "interstitial_complete"), 1);
}

}  // namespace
