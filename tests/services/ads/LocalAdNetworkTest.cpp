// The SDK on the local network: when and how loads answer, what injected failures reach, and
// that every callback arrives on the main thread on a later frame than its call.

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "AdsTestSupport.h"

namespace {

using adstest::AdsTest;
using adstest::kInter;
using adstest::kRewarded;
using services::ads::AdSdk;
using services::config::LocalAdFailure;
using services::config::LocalAdSettings;

// The state changes inside InitializeSdk, so the two queries already answer true, while the
// callback waits for the next frame. Game code must not expect to have heard it when the call
// returns.
TEST_F(AdsTest, InitialisationAnswersOnTheNextFrameNotInsideTheCall) {
    Start(Quick());
    EXPECT_TRUE(AdSdk::IsInitialized());
    EXPECT_TRUE(AdSdk::IsOnline());
    EXPECT_TRUE(heard.empty()) << "raised inside InitializeSdk";
    // No frame has run since InitializeSdk, so this is also the frame in which it was called.
    std::int64_t callFrame = engine::Time::FrameCount();

    Frame();
    ASSERT_EQ(Count("sdk.initialized"), 1);
    EXPECT_EQ(heard[0].detail, "online");
    EXPECT_GT(heard[0].frame, callFrame);
    EXPECT_TRUE(heard[0].onMainThread);
}

// Checks readiness on both sides of the 0.5 s latency, with the time scale at zero. Were the wait
// measured in scaled time, neither load would ever answer.
TEST_F(AdsTest, LoadAnswersAfterTheLatencyOnUnscaledTime) {
    LocalAdSettings s = Quick();
    s.loadLatencySeconds = 0.5;
    Start(s);
    Frame();
    engine::Time::SetTimeScale(0.0f);  // a paused game does not hold the network back
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    const double askedAt = engine::Time::UnscaledNow();

    while (engine::Time::UnscaledNow() - askedAt < 0.45) Frame();
    // The loop stops at the first frame 0.45 s or more after the request. A frame lasts about
    // 0.017 s, so this point is still short of 0.5 s.
    EXPECT_EQ(Count("interstitial.loaded"), 0);
    EXPECT_FALSE(AdSdk::IsInterstitialReady(kInter));

    // Adds 6 frames, or 0.1 s, which brings the wait to at least about 0.55 s and past the
    // latency.
    Run(0.1);
    ASSERT_EQ(Count("interstitial.loaded"), 1);
    ASSERT_EQ(Count("rewarded.loaded"), 1);
    EXPECT_TRUE(AdSdk::IsInterstitialReady(kInter));
    EXPECT_TRUE(AdSdk::IsRewardedAdReady(kRewarded));
    // kInter was loaded as an interstitial only, so the same id asked about as a rewarded ad must
    // not be ready.
    EXPECT_FALSE(AdSdk::IsRewardedAdReady(kInter)) << "units are per format";
    for (const auto& h : heard) EXPECT_TRUE(h.onMainThread) << h.name;
    EXPECT_EQ(Named("interstitial.loaded")[0].detail, services::ads::LocalAdNetwork::kNetworkName);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(AdsTest, ZeroLatencyStillAnswersOnALaterFrame) {
    LocalAdSettings s = Quick();
    s.loadLatencySeconds = 0.0;
    Start(s);
    Frame();
    std::int64_t callFrame = engine::Time::FrameCount();
    AdSdk::LoadInterstitial(kInter);
    // No frame has run since the request, so a count above zero would mean the callback was raised
    // inside the load call.
    EXPECT_EQ(Count("interstitial.loaded"), 0);
    Frames(2);
    ASSERT_EQ(Count("interstitial.loaded"), 1);
    EXPECT_GT(Named("interstitial.loaded")[0].frame, callFrame);
}

// The second call finds the first still loading and the third finds the ad loaded. All three
// together may raise one callback, counted after 36 frames in total.
TEST_F(AdsTest, ALoadWhileOneIsLoadingOrLoadedAnswersOnce) {
    Start(Quick());
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadInterstitial(kInter);
    Run(0.3);
    AdSdk::LoadInterstitial(kInter);  // already loaded: the loaded ad stays
    Run(0.3);
    EXPECT_EQ(Count("interstitial.loaded"), 1);
    EXPECT_TRUE(AdSdk::IsInterstitialReady(kInter));
}

// A network of its own, outside any SDK, so a test can draw many fills quickly; its reports go
// nowhere.
std::unique_ptr<services::ads::LocalAdNetwork> BareNetwork(const LocalAdSettings& settings) {
    auto network = std::make_unique<services::ads::LocalAdNetwork>(settings);
    // The empty weak pointer gives the reporter no callback set to reach. Attach comes before
    // Initialize, so a reporter is in place for whatever initialising reports.
    network->Attach(std::make_shared<services::ads::AdReporter>(std::weak_ptr<services::ads::AdCallbacks>()));
    // Started as online, because an offline network would fail loads with NoNetwork and the fill
    // rate would never decide anything.
    network->Initialize(true);
    return network;
}

// Loads `count` fresh units at once and answers them; '1' for each that filled.
std::string Fills(engine::Engine& e, services::ads::LocalAdNetwork& network, int count) {
    // Every request is made before time moves, so all are answered in the one step below. The ids
    // unit0, unit1 and so on are used again when the result is read, which ties character i to
    // request i.
    for (int i = 0; i < count; ++i)
        network.Load(services::ads::AdFormat::Rewarded, "unit" + std::to_string(i));
    // The engine does not drive this network, so the clock is moved first and Step is then called
    // by hand. A single frame is enough only when the load latency is zero; both callers set it
    // so.
    e.Tick(1.0 / 60.0);
    network.Step();
    std::string fills;
    for (int i = 0; i < count; ++i)
        fills += network.IsReady(services::ads::AdFormat::Rewarded, "unit" + std::to_string(i)) ? '1' : '0';
    return fills;
}

// Counts how many of 400 loads fill at each rate. The certain rates must be exact, the others must
// land in a band around the mean.
TEST_F(AdsTest, FillRateDecidesBetweenLoadedAndNoFill) {
    struct Case {
        double fillRate;
        int minFilled, maxFilled;
    };
    const int kLoads = 400;
    // For 400 independent draws a rate of 0.5 has a mean of 200 and a standard deviation of 10, so
    // 160 to 240 is four deviations either way. At 0.9 the mean is 360 and the deviation 6, so 330
    // to 390 is five.
    for (const Case& c :
         {Case{0.0, 0, 0}, Case{1.0, kLoads, kLoads}, Case{0.5, 160, 240}, Case{0.9, 330, 390}}) {
        SCOPED_TRACE(c.fillRate);
        LocalAdSettings s = Quick();
        s.fillRate = c.fillRate;
        s.loadLatencySeconds = 0.0;
        auto network = BareNetwork(s);
        const std::string fills = Fills(engine, *network, kLoads);
        const int filled = int(std::count(fills.begin(), fills.end(), '1'));
        EXPECT_GE(filled, c.minFilled);
        EXPECT_LE(filled, c.maxFilled);
        // Also shows that no unit was left loading. Without this, an unanswered load would pass
        // for one that did not fill.
        for (const auto& unit : network->Units()) {
            EXPECT_TRUE(unit.state == "ready" || unit.state == "failed: NoFill") << unit.state;
        }
    }
}

TEST_F(AdsTest, NoFillReachesTheLoadFailedCallbacks) {
    LocalAdSettings s = Quick();
    s.fillRate = 0.0;
    Start(s);
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    Run(0.3);
    // Asserted before the details are read, since Named(...)[0] on an empty list would be out of
    // bounds.
    ASSERT_EQ(Count("interstitial.load_failed"), 1);
    ASSERT_EQ(Count("rewarded.load_failed"), 1);
    EXPECT_EQ(Named("interstitial.load_failed")[0].detail, "NoFill");
    EXPECT_EQ(Named("rewarded.load_failed")[0].detail, "NoFill");
    EXPECT_FALSE(AdSdk::IsRewardedAdReady(kRewarded));

    // A failed unit may be asked again.
    AdSdk::LoadRewardedAd(kRewarded);
    // The second request must get an answer of its own, which takes the total for this unit from 1
    // to 2.
    Run(0.3);
    EXPECT_EQ(Count("rewarded.load_failed"), 2);
}

// With a rate of 0 or 1 the outcome is settled, so a load must leave the shared generator as it
// was. Otherwise merely switching ads on would shift every later random result in the game.
TEST_F(AdsTest, CertainFillRatesDrawNothingFromTheSharedRandomSource) {
    for (double rate : {0.0, 1.0}) {
        LocalAdSettings s = Quick();
        s.fillRate = rate;
        auto network = BareNetwork(s);
        // A copy of the generator, not a reference to it, so the comparison below shows whether
        // Load advanced the shared one.
        engine::RandomEngine before = engine::Random::Generator();
        network->Load(services::ads::AdFormat::Rewarded, kRewarded);
        EXPECT_TRUE(before == engine::Random::Generator()) << "fill rate " << rate;
    }
}

TEST_F(AdsTest, TheSameSeedGivesTheSameFills) {
    LocalAdSettings s = Quick();
    s.fillRate = 0.5;
    s.loadLatencySeconds = 0.0;
    auto run = [&] {
        // Seeded inside the lambda so that both runs start from the same generator state; seeding
        // once outside would let the second run continue where the first stopped.
        engine::Random::InitState(99);
        // A new network each time, because units already loaded by the first run would not be
        // loaded again.
        auto network = BareNetwork(s);
        return Fills(engine, *network, 64);
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    // Both outcomes have to occur. Two strings of nothing but '1' would be equal without showing
    // that the seed has any effect.
    EXPECT_NE(first.find('0'), std::string::npos);
    EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(AdsTest, InjectedLoadFailureFailsEveryFormat) {
    LocalAdSettings s = Quick();
    s.fail = LocalAdFailure::Load;
    Start(s);
    // Creating a banner is itself its load request, so the injected failure reaches it with no
    // separate load call.
    AdSdk::CreateBanner(adstest::kBanner, services::ads::BannerPosition::BottomCenter);
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    Run(0.3);
    for (const char* name : {"banner.load_failed", "interstitial.load_failed", "rewarded.load_failed"}) {
        ASSERT_EQ(Count(name), 1) << name;
        // The injected fault has an error name of its own, distinct from the NoFill that a low
        // fill rate produces.
        EXPECT_EQ(Named(name)[0].detail, "AdLoadFailed") << name;
        EXPECT_TRUE(Named(name)[0].onMainThread);
    }
    EXPECT_EQ(Count("interstitial.loaded") + Count("rewarded.loaded") + Count("banner.loaded"), 0);
}

// Loading still succeeds under this setting and only showing fails. The failed show spends the ad,
// so it has to be loaded again before another try.
TEST_F(AdsTest, InjectedDisplayFailureUsesTheAdUpAndShowsNothing) {
    LocalAdSettings s = Quick();
    s.fail = LocalAdFailure::Display;
    Start(s);
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    Run(0.3);
    ASSERT_TRUE(AdSdk::IsInterstitialReady(kInter));

    // Both shows are made in one frame, yet neither is refused as already showing: an ad that
    // fails to display never takes the screen.
    AdSdk::ShowInterstitial(kInter);
    AdSdk::ShowRewardedAd(kRewarded);
    EXPECT_EQ(Count("interstitial.display_failed"), 0) << "raised inside the show call";
    Frame();
    ASSERT_EQ(Count("interstitial.display_failed"), 1);
    ASSERT_EQ(Count("rewarded.display_failed"), 1);
    EXPECT_EQ(Named("interstitial.display_failed")[0].detail, "AdDisplayFailed");
    EXPECT_EQ(Named("rewarded.display_failed")[0].detail, "AdDisplayFailed");
    EXPECT_FALSE(Local().ShowingAd().has_value());
    EXPECT_FALSE(AdSdk::IsInterstitialReady(kInter));
    // 3 s is longer than the 1 s and 2 s countdowns of Quick(), so a display or reward that was
    // merely late would turn up here.
    Run(3.0);
    EXPECT_EQ(Count("interstitial.displayed") + Count("rewarded.displayed") + Count("rewarded.reward"), 0);
}

// Covers the two refusals in turn: first a unit that was never loaded, then a loaded one asked for
// while the interstitial holds the screen.
TEST_F(AdsTest, ShowWithNothingLoadedOrAnotherAdOnScreenFailsToDisplay) {
    Start(Quick());
    AdSdk::ShowRewardedAd(kRewarded);
    Frame();
    ASSERT_EQ(Count("rewarded.display_failed"), 1);
    EXPECT_EQ(Named("rewarded.display_failed")[0].detail, "FullscreenAdNotReady");

    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    Run(0.3);
    AdSdk::ShowInterstitial(kInter);
    AdSdk::ShowRewardedAd(kRewarded);
    Frame();
    ASSERT_EQ(Count("rewarded.display_failed"), 2);
    // Index 1 is the second refusal, as the recorder still holds the one from the start of the
    // test.
    EXPECT_EQ(Named("rewarded.display_failed")[1].detail, "FullscreenAdAlreadyShowing");
    // Unlike an injected display failure, a refusal because the screen is taken does not spend the
    // ad.
    EXPECT_TRUE(AdSdk::IsRewardedAdReady(kRewarded)) << "the refused ad is kept for later";
}

// The parameter is the SDK key handed to Start.
class OfflineTest : public AdsTest, public ::testing::WithParamInterface<const char*> {};

// A bad key does not stop initialisation: the callback still comes once, marked offline, and after
// it each request fails with NoNetwork through the callback of its own format.
TEST_P(OfflineTest, SdkStillInitialisesAndLoadsFailWithNoNetwork) {
    Start(Quick(), GetParam());
    EXPECT_FALSE(AdSdk::IsOnline());
    AdSdk::LoadInterstitial(kInter);
    AdSdk::LoadRewardedAd(kRewarded);
    AdSdk::CreateBanner(adstest::kBanner, services::ads::BannerPosition::BottomCenter);
    Run(0.5);
    ASSERT_EQ(Count("sdk.initialized"), 1);
    EXPECT_EQ(Named("sdk.initialized")[0].detail, "offline");
    for (const char* name : {"interstitial.load_failed", "rewarded.load_failed", "banner.load_failed"}) {
        ASSERT_EQ(Count(name), 1) << name;
        EXPECT_EQ(Named(name)[0].detail, "NoNetwork") << name;
    }
    EXPECT_TRUE(log.Contains("ads run offline")) << log.Text();
}

// The suffix is chosen by the first character of the key. For "" that is the terminating zero,
// which gives Missing; for "not-a-key" it is 'n', which gives Malformed.
INSTANTIATE_TEST_SUITE_P(MissingOrMalformedKey, OfflineTest, ::testing::Values("", "not-a-key"),
                         [](const auto& info) { return std::string(*info.param ? "Malformed" : "Missing"); });

// The house ads belong to no publisher account: no key is needed, but a key that is given is
// still checked, as with any account.
struct HouseKeyCase {
    const char* name;
    const char* key;  // nullptr: SetSdkKey is never called
    bool online;
};

// GoogleTest finds this through the argument's namespace, and PrintToStringParamName makes the
// test's suffix from what it prints. Each name must therefore be unique and made of letters and
// digits.
void PrintTo(const HouseKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class HouseAdsTest : public AdsTest, public ::testing::WithParamInterface<HouseKeyCase> {};

TEST_P(HouseAdsTest, ServeWithoutAKeyButRefuseAMalformedOne) {
    AdSdk::UseHouseAds(Quick());
    Listen();
    // A null key skips the call altogether, while an empty one is passed on. This keeps "never
    // set" and "set to nothing" as separate cases, both expected to be online.
    if (GetParam().key) AdSdk::SetSdkKey(GetParam().key);
    AdSdk::InitializeSdk();
    EXPECT_EQ(AdSdk::IsOnline(), GetParam().online);
    EXPECT_TRUE(AdSdk::Network().ServesWithoutSdkKey());
    // Accepted in all four cases, even offline. Whether a banner is really served shows only
    // later, in the count of banner.loaded.
    EXPECT_TRUE(AdSdk::CreateBanner(adstest::kBanner, services::ads::BannerPosition::BottomCenter));
    AdSdk::LoadInterstitial(kInter);
    Run(0.5);
    EXPECT_EQ(AdSdk::IsInterstitialReady(kInter), GetParam().online);
    EXPECT_EQ(Count("banner.loaded"), GetParam().online ? 1 : 0);
    // This has weight in the WellFormed case, the only one that hands over this key.
    EXPECT_FALSE(log.Contains(adstest::kTestSdkKey));
}

// The well-formed case borrows its pointer from a constant string at namespace scope, which
// outlives the tests that read it.
INSTANTIATE_TEST_SUITE_P(Keys, HouseAdsTest,
                         ::testing::Values(HouseKeyCase{"NeverSet", nullptr, true},
                                           HouseKeyCase{"Empty", "", true},
                                           HouseKeyCase{"Malformed", "not-a-key", false},
                                           HouseKeyCase{"WellFormed", adstest::kTestSdkKey.c_str(), true}),
                         ::testing::PrintToStringParamName());

TEST_F(AdsTest, CallsBeforeInitialisationAndEmptyUnitsAreRefusedThroughCallbacks) {
    AdSdk::UseLocalNetwork(Quick());
    Listen();
    AdSdk::LoadInterstitial(kInter);
    AdSdk::ShowRewardedAd(kRewarded);
    // Refusals are delivered by an ordinary frame even though the SDK has not been initialised
    // yet.
    Frame();
    ASSERT_EQ(Count("interstitial.load_failed"), 1);
    EXPECT_EQ(Named("interstitial.load_failed")[0].detail, "NotInitialized");
    // A refused show is reported as a display failure and a refused load as a load failure, so a
    // caller listens in the same place as for any other outcome.
    ASSERT_EQ(Count("rewarded.display_failed"), 1);
    EXPECT_EQ(Named("rewarded.display_failed")[0].detail, "NotInitialized");

    AdSdk::SetSdkKey(adstest::kTestSdkKey);
    AdSdk::InitializeSdk();
    AdSdk::LoadRewardedAd("");
    // One frame is enough: an empty unit id is refused without waiting out the 0.1 s load latency.
    Frame();
    ASSERT_EQ(Count("rewarded.load_failed"), 1);
    EXPECT_EQ(Named("rewarded.load_failed")[0].detail, "InvalidAdUnitId");
}

TEST_F(AdsTest, TraceHasEveryCallAndCallbackWithUnitAndOutcomeButNeverTheKey) {
    Start(Quick());
    AdSdk::LoadInterstitial(kInter);
    Run(0.3);
    AdSdk::ShowInterstitial(kInter);
    Frame();

    // `kind` is the JSON key to look under, "call" or "callback". The first match is returned as a
    // pointer into `trace`, which holds only until another line is added, so no SDK call or frame
    // may follow while the results are in use.
    auto find = [this](const char* kind, const char* name) -> const nlohmann::ordered_json* {
        for (const auto& line : trace)
            if (line.value(kind, "") == name) return &line;
        return nullptr;
    };
    const auto* load = find("call", "LoadInterstitial");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ((*load)["unit"], kInter);
    // The line for a call carries its immediate answer, "loading"; how the load ended is on the
    // callback's line.
    EXPECT_EQ((*load)["outcome"], "loading");
    const auto* loaded = find("callback", "interstitial.loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((*loaded)["unit"], kInter);
    EXPECT_EQ((*loaded)["outcome"], "loaded");
    // The trace says revenue_paid where the test recorder says interstitial.revenue, so the two
    // names are not interchangeable.
    const auto* revenue = find("callback", "interstitial.revenue_paid");
    ASSERT_NE(revenue, nullptr);
    EXPECT_GT((*revenue)["revenue_usd"].get<double>(), 0.0);
    ASSERT_NE(find("call", "SetSdkKey"), nullptr);
    EXPECT_EQ((*find("call", "SetSdkKey"))["outcome"], "valid");

    // Each line is searched as dumped text, so the key would be found in whatever field it
    // appeared.
    for (const auto& line : trace) EXPECT_EQ(line.dump().find(adstest::kTestSdkKey), std::string::npos);
    EXPECT_FALSE(log.Contains(adstest::kTestSdkKey));
}

}  // namespace

namespace {

// Three values are wrong in different ways, above the range, not a number and negative, and the
// fourth is valid. Each is judged alone, so one bad value does not throw away a good one.
TEST_F(AdsTest, OutOfRangeTuningFallsBackToTheDefaultsWithALogLine) {
    LocalAdSettings bad;
    bad.fillRate = 1.5;
    // Every ordered comparison with NaN is false, so a check that only rejects values below or
    // above the limits would let it through.
    bad.loadLatencySeconds = std::nan("");
    bad.interstitialCountdownSeconds = -3;
    bad.rewardedCountdownSeconds = 20;  // fine as it is
    // Constructing the network is enough to have its settings checked; it is neither attached nor
    // initialised.
    services::ads::LocalAdNetwork network(bad);
    // Taken from a fresh object rather than written as numbers, so the test still holds when a
    // default is changed.
    const LocalAdSettings defaults;
    EXPECT_EQ(network.Settings().fillRate, defaults.fillRate);
    EXPECT_EQ(network.Settings().loadLatencySeconds, defaults.loadLatencySeconds);
    EXPECT_EQ(network.Settings().interstitialCountdownSeconds, defaults.interstitialCountdownSeconds);
    EXPECT_EQ(network.Settings().rewardedCountdownSeconds, 20);
    EXPECT_TRUE(log.Contains("fill_rate")) << log.Text();
    EXPECT_TRUE(log.Contains("load_latency_s"));
    EXPECT_TRUE(log.Contains("interstitial_countdown_s"));
    EXPECT_FALSE(log.Contains("rewarded_countdown_s"));
}

}  // namespace
