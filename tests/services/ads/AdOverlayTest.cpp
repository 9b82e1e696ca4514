// The local network's overlays as a player meets them: tapped through the input like a finger.

#include <gmock/gmock.h>

#include <functional>
#include <memory>

#include "AdsTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ads/CallToAction.h"
#include "services/ads/FullscreenAdOverlay.h"
#include "services/ads/MediationDebuggerOverlay.h"

namespace {

using adstest::AdsTest;
using adstest::kBanner;
using adstest::kInter;
using adstest::kRewarded;
using services::ads::AdSdk;

// Drives full-screen ads, banners and the mediation debugger, mostly through the SDK calls a game
// makes and through taps. A test starts the SDK, requests ads and moves time on with Run or Frame
// so that loads arrive and countdowns progress. Local() then tells what is on screen and where,
// and those rectangles are tapped. The recorded events, the trace lines and the game button's
// click counter show the result. Ads are loaded before they are shown, and a frame passes after
// showing before the screen is read. One test skips the SDK and works on two overlay classes
// directly.
class OverlayTest : public AdsTest {
protected:
    /// Starts the SDK and has one interstitial and one rewarded ad loaded.
    void StartLoaded() {
        // Start comes first, then both requests, then 0.3 s for the fills to arrive. A failed
        // ASSERT in a helper ends the helper, not the test that called it.
        Start(Quick());
        AdSdk::LoadInterstitial(kInter);
        AdSdk::LoadRewardedAd(kRewarded);
        Run(0.3);
        ASSERT_TRUE(AdSdk::IsInterstitialReady(kInter));
        ASSERT_TRUE(AdSdk::IsRewardedAdReady(kRewarded));
    }

    /// A game button covering the whole screen on an ordinary canvas, counting its clicks.
    int* GameButtonBehind() {
        // Returns the address of the fixture's counter, not its value, so a test can read it again
        // after every tap. The pointer is good for as long as the fixture lives.
        auto& root = engine::GameObject::Create("Game Canvas");
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Canvas>();
        auto& object = engine::GameObject::Create("Game Button", &root.transform());
        auto& rect = object.AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the button over its whole
        // parent, so a tap at any point of the screen would land on it.
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        object.AddComponent<engine::Image>();
        auto& button = object.AddComponent<engine::Button>();
        button.OnClick().AddListener([this] { ++m_gameClicks; });
        return &m_gameClicks;
    }

private:
    int m_gameClicks = 0;
};

TEST_F(OverlayTest, RewardedClosedBeforeItsCountdownGrantsNothing) {
    StartLoaded();
    AdSdk::ShowRewardedAd(kRewarded);
    Frame();
    auto view = Local().ShowingAd();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->format, services::ads::AdFormat::Rewarded);
    EXPECT_FALSE(view->closeButton) << "no close button while the countdown runs";
    ASSERT_TRUE(view->skipButton);
    EXPECT_EQ(Count("rewarded.displayed"), 1);

    Run(1.0);  // half of the 2 s countdown
    Tap(*Local().ShowingAd()->skipButton);

    EXPECT_FALSE(Local().ShowingAd());
    EXPECT_EQ(Count("rewarded.hidden"), 1);
    // 1 s has passed already, so 3 s more runs well beyond the 2 s countdown. A countdown still
    // ticking behind the closed ad would grant its reward here.
    Run(3.0);
    EXPECT_EQ(Count("rewarded.reward"), 0);
    int skips = 0;
    for (const auto& line : trace) {
        // The empty default lets trace lines without an action be passed over like those with a
        // different one.
        if (line.value("action", "") != "skip") continue;
        ++skips;
        EXPECT_EQ(line["outcome"], "skipped, no reward");
    }
    // The loop's check passes when no line matches, so the count proves that the skip was traced,
    // and just once.
    EXPECT_EQ(skips, 1);
}

TEST_F(OverlayTest, RewardedGrantsOnceWhenItsCountdownCompletesThenCloses) {
    StartLoaded();
    AdSdk::ShowRewardedAd(kRewarded);
    // 1.9 s stops just short of the 2 s countdown and the next 0.2 s crosses it, so the reward is
    // pinned to the countdown's end.
    Run(1.9);
    EXPECT_EQ(Count("rewarded.reward"), 0);
    Run(0.2);
    ASSERT_EQ(Count("rewarded.reward"), 1);
    const adstest::Heard reward = Named("rewarded.reward")[0];
    EXPECT_EQ(reward.detail, services::ads::LocalAdNetwork::kRewardLabel);
    EXPECT_EQ(reward.amount, services::ads::LocalAdNetwork::kRewardAmount);
    EXPECT_TRUE(reward.onMainThread);

    auto view = Local().ShowingAd();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->rewardGranted);
    // Completing the countdown swaps the buttons: skip, which forfeits the reward, goes away and
    // close appears.
    EXPECT_FALSE(view->skipButton);
    ASSERT_TRUE(view->closeButton);
    Run(2.0);  // lingering on the finished ad grants nothing more
    Tap(*view->closeButton);

    EXPECT_EQ(Count("rewarded.reward"), 1);
    ASSERT_EQ(Count("rewarded.hidden"), 1);
    // Strictly less: the reward must come in an earlier frame than the closing, so it is granted
    // by the countdown and not by the tap on close.
    EXPECT_LT(Named("rewarded.reward")[0].frame, Named("rewarded.hidden")[0].frame);
    const auto revenue = Named("rewarded.revenue");
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_DOUBLE_EQ(revenue[0].revenue, services::ads::LocalAdNetwork::kRewardedRevenueUsd);
    EXPECT_FALSE(AdSdk::IsRewardedAdReady(kRewarded)) << "a shown ad is used up";
}

TEST_F(OverlayTest, InterstitialClosesOnlyAfterItsCountdown) {
    StartLoaded();
    AdSdk::ShowInterstitial(kInter);
    Frame();
    auto view = Local().ShowingAd();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->closeButton);
    EXPECT_FALSE(view->skipButton) << "interstitials have no skip";

    // Where the close button will be, a tap now closes nothing.
    Run(1.1);
    const services::ads::ScreenRect close = *Local().ShowingAd()->closeButton;
    // The rewarded ad was loaded in StartLoaded, so it is the interstitial on screen that makes
    // this fail, not a missing ad.
    AdSdk::ShowRewardedAd(kRewarded);  // a second ad cannot cover the first
    Frame();
    EXPECT_EQ(Count("rewarded.display_failed"), 1);

    // The refused ad must leave the first one working: its close button still answers at the
    // rectangle read before the attempt.
    Tap(close);
    EXPECT_FALSE(Local().ShowingAd());
    EXPECT_EQ(Count("interstitial.hidden"), 1);
    // The full sequence also shows what must not happen: the refused ad adds its failure and no
    // displayed, revenue or hidden event. The interstitial's revenue comes on display, before it
    // is closed.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sdk.initialized", "interstitial.loaded", "rewarded.loaded",
                                                 "interstitial.displayed", "interstitial.revenue",
                                                 "rewarded.display_failed", "interstitial.hidden"}));
}

TEST_F(OverlayTest, CloseButtonIsNotThereDuringTheCountdown) {
    StartLoaded();
    AdSdk::ShowInterstitial(kInter);
    Run(1.1);
    // The first showing serves to learn where the close button appears. The rectangle is copied,
    // so it can be tapped again once this ad is gone.
    const services::ads::ScreenRect close = *Local().ShowingAd()->closeButton;
    Tap(close);
    ASSERT_EQ(Count("interstitial.hidden"), 1);

    // The second showing needs an ad of its own, so another one is requested and given time to
    // fill.
    AdSdk::LoadInterstitial(kInter);
    Run(0.3);
    AdSdk::ShowInterstitial(kInter);
    Frame();
    Tap(close);  // the same spot, before the countdown is over
    EXPECT_TRUE(Local().ShowingAd());
    EXPECT_EQ(Count("interstitial.hidden"), 1);
}

TEST_F(OverlayTest, EachOverlayHoldsThePointerWhileOpenAndGivesItBackHoweverItGoes) {
    // The two overlay classes are put behind the same five functions, so that one loop can take
    // both through the same steps.
    struct Overlay {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
        std::function<bool()> isOpen;
        std::function<void()> destroy;
    };
    // The functions share one owning pointer. std::function needs copyable callables, which a
    // captured unique_ptr would prevent, and open, close and destroy must all act on the same
    // overlay.
    auto fullscreen = std::make_shared<std::unique_ptr<services::ads::FullscreenAdOverlay>>();
    auto debugger = std::make_shared<std::unique_ptr<services::ads::MediationDebuggerOverlay>>();
    const Overlay overlays[] = {
        {"full-screen ad",
         [fullscreen] {
             // Created on the first open and reused afterwards, so the later open tests the same
             // object after a close, not a fresh one.
             if (!*fullscreen)
                 *fullscreen = std::make_unique<services::ads::FullscreenAdOverlay>(
                     900, services::ads::FullscreenAdOverlay::Handlers{});
             (*fullscreen)->Open(services::ads::AdFormat::Interstitial, 3.0);
         },
         [fullscreen] { (*fullscreen)->Close(); }, [fullscreen] { return (*fullscreen)->IsOpen(); },
         [fullscreen] { fullscreen->reset(); }},
        {"mediation debugger",
         [debugger] {
             if (!*debugger)
                 *debugger = std::make_unique<services::ads::MediationDebuggerOverlay>(901, [] {});
             (*debugger)->Open();
         },
         [debugger] { (*debugger)->Close(); }, [debugger] { return (*debugger)->IsOpen(); },
         [debugger] { debugger->reset(); }},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.what);
        // The pointer must be free at the start, or the checks below would prove nothing. On the
        // second pass this also catches a hold left by the first overlay.
        ASSERT_FALSE(engine::Input::PointerCaptured());
        o.open();
        o.open();  // opened again while open: still one hold
        EXPECT_TRUE(o.isOpen());
        EXPECT_TRUE(engine::Input::PointerCaptured());
        // One close must undo both opens. If the second open had taken another hold, the pointer
        // would still be captured here.
        o.close();
        EXPECT_FALSE(o.isOpen());
        EXPECT_FALSE(engine::Input::PointerCaptured());
        o.close();  // closed again: nothing to give back
        EXPECT_FALSE(engine::Input::PointerCaptured());
        o.open();
        EXPECT_TRUE(o.isOpen()) << "opens again after a close";
        // No close comes first, so the destructor itself has to release the hold.
        o.destroy();
        EXPECT_FALSE(engine::Input::PointerCaptured()) << "destroyed while open";
    }
}

TEST_F(OverlayTest, TheOverlaySwallowsThePointer) {
    int* gameClicks = GameButtonBehind();
    StartLoaded();
    // The middle of the 720x1280 screen. This first tap proves that the button can be hit, so a
    // count that stays at 1 later means the ad took the taps.
    TapAt({360, 640});
    ASSERT_EQ(*gameClicks, 1) << "the game button works with no ad on screen";

    AdSdk::ShowInterstitial(kInter);
    Frame();
    EXPECT_TRUE(engine::Input::PointerCaptured()) << "game code reading the pointer must not see ad taps";
    TapAt({20, 1260});  // the backdrop, below the creative
    TapAt({360, 640});  // the creative's card: neither the ad's click nor the game's
    // The call-to-action ignores taps until this delay has passed, so the wait is needed for the
    // next tap to count.
    Run(services::ads::CallToAction::kArmDelaySeconds);
    Tap(Local().ShowingAd()->callToAction);  // its call-to-action: a click on the ad
    EXPECT_EQ(*gameClicks, 1);
    // Three taps fell on the ad, but only the one on the call-to-action counts as a click.
    EXPECT_EQ(Count("interstitial.clicked"), 1);

    Run(1.1);
    Tap(*Local().ShowingAd()->closeButton);
    EXPECT_EQ(*gameClicks, 1) << "the closing tap belongs to the ad";
    EXPECT_FALSE(engine::Input::PointerCaptured());
    TapAt({360, 640});
    EXPECT_EQ(*gameClicks, 2);
}

TEST_F(OverlayTest, BannerIsAStripAtTheBottomThatPaysWhenSeen) {
    Start(Quick());
    AdSdk::CreateBanner(kBanner, services::ads::BannerPosition::BottomCenter);
    AdSdk::SetBannerBackgroundColor(kBanner, engine::Color::Black());
    Run(0.3);
    // The creative has loaded by now, so the missing strip and revenue below come from the banner
    // being hidden, not from an unfinished load.
    ASSERT_EQ(Count("banner.loaded"), 1);
    EXPECT_FALSE(Local().BannerRect(kBanner)) << "hidden until shown";
    EXPECT_EQ(Count("banner.revenue"), 0) << "no impression while hidden";

    AdSdk::ShowBanner(kBanner);
    Frame();
    auto strip = Local().BannerRect(kBanner);
    ASSERT_TRUE(strip);
    // 150 reference units at 720x1280 (scale 2/3): 100 px, across the whole width.
    EXPECT_NEAR(strip->x, 0.0f, 0.5f);
    EXPECT_NEAR(strip->width, 720.0f, 0.5f);
    EXPECT_NEAR(strip->height, 100.0f, 0.5f);
    // y runs downwards here: a strip 100 px high starts at about 1180 and ends at 1280, the bottom
    // edge.
    EXPECT_NEAR(strip->y + strip->height, 1280.0f, 0.5f);
    EXPECT_TRUE(Local().BannerHasCreative(kBanner));
    ASSERT_EQ(Count("banner.revenue"), 1);
    EXPECT_DOUBLE_EQ(Named("banner.revenue")[0].revenue, services::ads::LocalAdNetwork::kBannerRevenueUsd);

    Tap(*strip);
    EXPECT_EQ(Count("banner.clicked"), 0) << "a tap the moment it appears is taken as accidental";
    Run(services::ads::CallToAction::kArmDelaySeconds);
    Tap(*strip);
    EXPECT_EQ(Count("banner.clicked"), 1);

    AdSdk::HideBanner(kBanner);
    // Hiding and showing again keeps the same creative, which has been paid for already, so
    // revenue must stay at one event.
    AdSdk::ShowBanner(kBanner);
    Frame();
    EXPECT_EQ(Count("banner.revenue"), 1) << "one impression per creative";
}

TEST_F(OverlayTest, BannerRefreshesOnlyWhileShown) {
    Start(Quick());
    AdSdk::CreateBanner(kBanner, services::ads::BannerPosition::BottomCenter);
    Run(0.3);
    // A full refresh interval and a second more, all while hidden: a timer that ignored visibility
    // would have loaded a second creative.
    Run(services::ads::LocalAdNetwork::kBannerRefreshSeconds + 1.0);
    EXPECT_EQ(Count("banner.loaded"), 1) << "a hidden banner keeps its creative";

    AdSdk::ShowBanner(kBanner);
    Run(services::ads::LocalAdNetwork::kBannerRefreshSeconds + 1.0);
    EXPECT_EQ(Count("banner.loaded"), 2);
    // The first creative pays when the banner is shown and the second when the refresh replaces
    // it: 1 + 1 = 2.
    EXPECT_EQ(Count("banner.revenue"), 2) << "each fresh creative on screen is an impression";
}

TEST_F(OverlayTest, BannerRetriesAfterAFailureWaitingLongerEachTime) {
    services::config::LocalAdSettings s = Quick();
    // A fill rate of zero makes every load fail, which keeps the banner in its retry cycle.
    s.fillRate = 0.0;
    Start(s);
    AdSdk::CreateBanner(kBanner, services::ads::BannerPosition::TopCenter);
    AdSdk::ShowBanner(kBanner);
    Run(0.3);
    ASSERT_EQ(Count("banner.load_failed"), 1);
    Run(services::ads::LocalAdNetwork::kBannerRetryMinSeconds);
    EXPECT_EQ(Count("banner.load_failed"), 2) << "retried after the first wait";
    // With a first wait of w the second is 2w, so after another w the next retry is still to come
    // and the count stays at 2.
    Run(services::ads::LocalAdNetwork::kBannerRetryMinSeconds);
    EXPECT_EQ(Count("banner.load_failed"), 2) << "the second wait is twice as long";
    auto strip = Local().BannerRect(kBanner);
    // The strip has a place on screen although no creative has ever loaded.
    ASSERT_TRUE(strip);
    EXPECT_NEAR(strip->y, 0.0f, 0.5f) << "a top banner hangs from the top edge";
}

TEST_F(OverlayTest, MediationDebuggerListsEveryUnitAndCloses) {
    Start(Quick());
    AdSdk::CreateBanner(kBanner, services::ads::BannerPosition::BottomCenter);
    AdSdk::LoadInterstitial(kInter);
    Run(0.3);
    // Requested after the 0.3 s run, so this load is still under way when the list is first read,
    // while the interstitial and the banner have finished theirs.
    AdSdk::LoadRewardedAd(kRewarded);
    AdSdk::ShowMediationDebugger();
    Frame();
    ASSERT_TRUE(Local().IsMediationDebuggerShown());

    // A unit's row, then its state on the row below.
    auto stateOf = [this](const std::string& unitRow) -> std::string {
        const std::vector<std::string> lines = Local().MediationDebuggerLines();
        // Comparing i + 1 with the size keeps lines[i + 1] in range and copes with an empty list,
        // where size() - 1 would wrap round to a huge number.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == unitRow) return lines[i + 1];
        return "(not listed)";
    };
    EXPECT_THAT(stateOf("interstitial " + kInter), ::testing::StartsWith("    ready - loads 1, filled 1"));
    EXPECT_THAT(stateOf("rewarded " + kRewarded), ::testing::StartsWith("    loading - loads 1, filled 0"));
    EXPECT_THAT(stateOf("banner " + kBanner), ::testing::StartsWith("    loaded, hidden"));
    EXPECT_THAT(Local().MediationDebuggerLines(), ::testing::Contains("SDK: initialised, online"));

    Run(0.3);  // the list follows the units while it is open
    EXPECT_THAT(stateOf("rewarded " + kRewarded), ::testing::StartsWith("    ready"));

    int gameClicks = *GameButtonBehind();
    Tap(*Local().MediationDebuggerCloseButton());
    EXPECT_FALSE(Local().IsMediationDebuggerShown());
    EXPECT_EQ(gameClicks, 0);
}

TEST_F(OverlayTest, DebuggerRowsAreWhatTheListSays) {
    Start(Quick());
    AdSdk::LoadInterstitial(kInter);
    AdSdk::ShowMediationDebugger();
    Frame();
    // The rows drawn on screen are labels under the debugger's canvas.
    engine::GameObject* root = engine::GameObject::Find("Ad Mediation Debugger");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> drawn;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that picks out the row labels.
    for (engine::Text* t : root->GetComponentsInChildren<engine::Text>())
        if (t->gameObject().Name().rfind("Row ", 0) == 0) {
            drawn.push_back(t->GetText());
        }
    // Comparing the vectors checks the number of rows and their order as well as their text.
    EXPECT_EQ(drawn, Local().MediationDebuggerLines());
}

TEST_F(OverlayTest, OverlaysSurviveASceneReload) {
    int builds = 0;
    engine.RegisterScene("level", [&builds] {
        ++builds;
        engine::GameObject::Create("Level Thing");
    });
    // Builds the scene at once, so builds is 1 before the ads start. The LoadScene call further
    // down has taken effect after the next frame, making it 2.
    ASSERT_TRUE(engine.LoadSceneNow("level"));
    StartLoaded();
    AdSdk::CreateBanner(kBanner, services::ads::BannerPosition::BottomCenter);
    AdSdk::ShowBanner(kBanner);
    AdSdk::ShowRewardedAd(kRewarded);
    Frame();

    engine::SceneManager::LoadScene("level");
    Frame();
    ASSERT_EQ(builds, 2);
    ASSERT_TRUE(Local().ShowingAd());
    EXPECT_TRUE(Local().BannerRect(kBanner));
    // Counted from the reload, this alone exceeds the 2 s countdown, so the ad must finish, grant
    // its reward once and offer its close button in the new scene.
    Run(2.1);
    Tap(*Local().ShowingAd()->closeButton);
    EXPECT_EQ(Count("rewarded.reward"), 1);
    EXPECT_EQ(Count("rewarded.hidden"), 1);
}

}  // namespace
