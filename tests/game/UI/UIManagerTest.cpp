// The screen controller on a fake ad network: labels, the screen switch per status, coins on a
// win, the continue offer and its rewarded flow, the restart through an interstitial and the
// reload, the handlers it leaves on the surviving advertising manager, and the tutorial hint.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Bullet.h"
#include "game/Players/Player.h"
#include "game/UI/TimeToNormal.h"
#include "services/ads/AdFormat.h"
#include "tests/game/support/ScreenLevel.h"

namespace {

using Levels::GameStatusType;
using ScreensTest::ScreenLevel;
using ScreensTest::ScreenLevelOptions;
using services::ads::AdFormat;

std::string TextOf(const engine::Ref<engine::Text>& text) {
    return text ? text->GetText() : "<none>";
}

// For the tests that kill or resurrect a real player; the others set the status directly.
ScreenLevelOptions WithPlayer() {
    ScreenLevelOptions options;
    options.player = true;
    return options;
}

// ---------------------------------------------------------------- labels and screens

TEST(UIManagerScreens, StartShowsTheStoredLevelAndCoinsAndCreatesAMissingLevel) {
    {
        // The inner block destroys the first level before the second is built, so the two do not
        // overlap.
        ScreenLevelOptions options;
        options.level = 0;  // a fresh installation
        ScreenLevel s(options);
        // The stored 0 is replaced in the preferences too, not just on the label.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 1);
        EXPECT_EQ(TextOf(s.screens.levelText), "Level 1");
        EXPECT_EQ(TextOf(s.screens.coins), "0");
    }
    ScreenLevelOptions options;
    options.level = 7;
    ScreenLevel s(options);
    // Stored after the level was built, so the reload is needed for the new scene to read the 40.
    // Adding 5 and then 0 gives 45: adding nothing leaves the label valid.
    engine::PlayerPrefs::SetInt(Constants::Prefs::COINS, 40);
    Levels::LevelManager::ReloadScene();
    s.Frames(2);
    EXPECT_EQ(TextOf(s.screens.levelText), "Level 7");
    EXPECT_EQ(TextOf(s.screens.coins), "40");
    EXPECT_EQ(s.Ui().Money(), 40);
    s.Ui().AddMoney(5);
    s.Ui().AddMoney(0);
    EXPECT_EQ(TextOf(s.screens.coins), "45");
}

TEST(UIManagerScreens, TheStartButtonPlaysAndSwitchesToTheInPlayScreens) {
    ScreenLevel s;
    EXPECT_TRUE(s.Shown(s.screens.startUI));
    s.Tap(*s.screens.startBtn);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_TRUE(s.Shown(s.screens.gameUI));
    EXPECT_TRUE(s.Shown(s.screens.homeUI));
    EXPECT_FALSE(s.Shown(s.screens.startUI));
    EXPECT_FALSE(s.screens.startBtn->gameObject().ActiveSelf());
}

TEST(UIManagerScreens, AWinShowsAndStoresTheLevelsCoinsAndLeavesTheLevelLabel) {
    struct Case {
        int stored;
        int gained;
        const char* shown;
    };
    // A gain of 0 must still be shown, as "+0". Each case builds a new ScreenLevel, so no coins or
    // level carry over from the one before.
    for (const Case c : {Case{10, 25, "+25"}, Case{10, 0, "+0"}}) {
        SCOPED_TRACE(c.shown);
        ScreenLevel s;
        // Changes the preference while the running controller still counts from 0. With 10 stored
        // and 25 gained, the label reads 25 but the win must store 35, which shows that the gain
        // is added to the stored value and not to the label's.
        engine::PlayerPrefs::SetInt(Constants::Prefs::COINS, c.stored);
        s.SetStatus(GameStatusType::Play);
        s.Manager().SetCoinPower(c.gained);
        EXPECT_EQ(TextOf(s.screens.coins), std::to_string(c.gained));  // the scene began with 0 stored
        s.SetStatus(GameStatusType::Win);
        EXPECT_TRUE(s.Shown(s.screens.winUI));
        EXPECT_FALSE(s.Shown(s.screens.gameUI));
        EXPECT_FALSE(s.Shown(s.screens.homeUI));
        EXPECT_EQ(TextOf(s.screens.winCoins), c.shown);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::COINS), c.stored + c.gained);
        // The default level is 3, and the win has already stored the next one.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL), 4);
        EXPECT_EQ(TextOf(s.screens.levelText), "Level 3");  // until the next-level reload
    }
}

// The controller remembers across the return to Play that a loss has happened, so the second loss
// goes straight to the restart. IsKill is already true after the first.
TEST(UIManagerScreens, TheFirstLossOffersTheContinueAndAnyLaterOneOnlyTheRestart) {
    ScreenLevel s;
    s.SetStatus(GameStatusType::Play);
    s.SetStatus(GameStatusType::Lose);
    EXPECT_TRUE(s.Shown(s.screens.loseUI));
    EXPECT_FALSE(s.Shown(s.screens.gameUI));
    EXPECT_TRUE(s.Shown(s.screens.loseContinue));
    EXPECT_FALSE(s.Shown(s.screens.loseRestart));
    EXPECT_TRUE(s.Ui().IsKill());

    s.SetStatus(GameStatusType::Play);  // as a resurrection does
    EXPECT_TRUE(s.Shown(s.screens.gameUI));
    s.SetStatus(GameStatusType::Lose);
    EXPECT_FALSE(s.Shown(s.screens.loseContinue));
    EXPECT_TRUE(s.Shown(s.screens.loseRestart));
}

TEST(UIManagerScreens, HintsAndIndicatorFollowTheRunnersCalls) {
    ScreenLevel s;
    s.Ui().SetTapToSHootUI(true);
    EXPECT_TRUE(s.Shown(s.screens.tapToShoot));
    s.Ui().SetTapToSHootUI(false);
    EXPECT_FALSE(s.Shown(s.screens.tapToShoot));
    s.Ui().SetActiveTimeToNormalImage(true);
    EXPECT_TRUE(s.screens.timeToNormal->gameObject().ActiveSelf());
}

// ---------------------------------------------------------------- continue

TEST(UIManagerContinue, PressingTwiceBeforeTheAdShowsSubscribesEachHandlerOnce) {
    ScreenLevel s(WithPlayer());
    // Both settings are needed: not ready makes the first press ask for a load, and with
    // fillOnLoad off that load brings no ad, so the second press meets the same situation.
    s.Fake().SetReady(AdFormat::Rewarded, false);
    s.Fake().fillOnLoad = false;
    s.SetStatus(GameStatusType::Play);
    // The status is asserted on the next line without a frame between, so the loss follows from
    // the kill itself.
    s.parts.player->KillPlayer();
    ASSERT_EQ(s.Status(), GameStatusType::Lose);
    s.screens.continueBtn->Press();
    // Not ready: the continue is withdrawn at once and a load asked for.
    EXPECT_FALSE(s.Shown(s.screens.loseContinue));
    EXPECT_TRUE(s.Shown(s.screens.loseRestart));
    // Press works on the button directly, so it gets through although the continue part is now
    // hidden. It must not add a second set of handlers.
    s.screens.continueBtn->Press();
    auto& ads = s.Ads();
    // A count of 2 in one of these would mean that a single later ad runs the same handler twice,
    // for example two resurrections for one reward.
    EXPECT_EQ(ads.OnRewardedAdReceivedRewardEvent.Count(), 1);
    EXPECT_EQ(ads.OnRewardedAdStartedEvent.Count(), 1);
    EXPECT_EQ(ads.OnRewardedAdRevenuePaidEvent.Count(), 1);
    EXPECT_EQ(ads.OnRewardedAdFailedToDisplayEvent.Count(), 1);
    EXPECT_EQ(s.Fake().Count("Show rewarded"), 0);
    // Nothing was shown, so no start may be reported.
    EXPECT_EQ(s.Count(s.world.Events(), "rewarded_started{placement=resurrection}"), 0);
}

// Here the ad is ready. Reward and revenue are separate reports: the first brings the player back,
// the second logs the completion, and each handler is used up by its first call.
TEST(UIManagerContinue, TheRewardResurrectsThePlayerAndRevenueReportsTheCompletion) {
    ScreenLevel s(WithPlayer());
    s.SetStatus(GameStatusType::Play);
    s.parts.player->KillPlayer();
    s.Frame();
    s.screens.continueBtn->Press();
    // Logged when the show is asked, before the SDK says anything.
    EXPECT_EQ(s.Count(s.world.Events(), "rewarded_started{placement=resurrection}"), 1);
    // When the ad can be shown at once no handler waits for its start; on the path without a ready
    // ad one does.
    EXPECT_EQ(s.Ads().OnRewardedAdStartedEvent.Count(), 0);
    // The offer stays up until the outcome of the ad is known.
    EXPECT_TRUE(s.Shown(s.screens.loseContinue));

    s.Fake().ReportReward();
    s.Frame();
    // The lose screen goes as soon as the reward is handled, while the status changes later, which
    // is why the return to Play is awaited for up to 3 s below.
    EXPECT_FALSE(s.Shown(s.screens.loseUI));
    // The reward handler removes itself, so a repeated reward cannot start another resurrection.
    EXPECT_EQ(s.Ads().OnRewardedAdReceivedRewardEvent.Count(), 0);
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Play; }, 3.0));
    EXPECT_TRUE(s.parts.player->Alive());
    EXPECT_TRUE(s.Shown(s.screens.gameUI));
    EXPECT_TRUE(s.Shown(s.screens.homeUI));

    s.Fake().ReportRevenue(AdFormat::Rewarded);
    s.Frame();
    s.Fake().ReportRevenue(AdFormat::Rewarded);  // a second report finds no handler
    s.Frame();
    EXPECT_EQ(s.Count(s.world.Events(), "rewarded_complete{placement=resurrection}"), 1);
}

// Closing the ad early leaves the offer usable, so the same button is pressed a second time. A
// display failure takes the offer away and leaves the restart. The status stays Lose in both
// cases.
TEST(UIManagerContinue, ADisplayFailureWithdrawsTheContinueAndAnEarlyCloseKeepsIt) {
    ScreenLevel s(WithPlayer());
    s.SetStatus(GameStatusType::Play);
    s.parts.player->KillPlayer();
    s.Frame();
    s.screens.continueBtn->Press();
    s.Fake().ReportHidden(AdFormat::Rewarded);  // closed without a reward
    s.Frames(2);
    EXPECT_TRUE(s.Shown(s.screens.loseContinue));
    EXPECT_EQ(s.Status(), GameStatusType::Lose);

    // A second ad is available because the fake network still fills loads here; with fillOnLoad
    // off, a press after a close finds none.
    s.screens.continueBtn->Press();
    s.Fake().ReportDisplayFailed(AdFormat::Rewarded);
    s.Frame();
    EXPECT_FALSE(s.Shown(s.screens.loseContinue));
    EXPECT_TRUE(s.Shown(s.screens.loseRestart));
    EXPECT_EQ(s.Status(), GameStatusType::Lose);
}

TEST(UIManagerContinue, WithoutAnAdvertisingManagerTheContinueIsWithdrawn) {
    ScreenLevelOptions options;
    // Leaves out the advertising manager, so the press has nothing to ask for an ad and must fall
    // back to the restart instead of failing.
    options.ads = false;
    ScreenLevel s(options);
    s.SetStatus(GameStatusType::Play);
    s.SetStatus(GameStatusType::Lose);
    s.screens.continueBtn->Press();
    EXPECT_TRUE(s.Shown(s.screens.loseRestart));
    EXPECT_EQ(s.Status(), GameStatusType::Lose);
}

// ---------------------------------------------------------------- restart

TEST(UIManagerRestart, WithNoInterstitialDueItReloadsAtOnceStraightIntoPlay) {
    ScreenLevel s;
    // With no ad ready and none to come, the restart has nothing to wait for.
    s.Fake().SetReady(AdFormat::Interstitial, false);
    s.Fake().fillOnLoad = false;
    // Two losses are needed, since the first one offers the continue and the restart button
    // belongs to the second.
    s.SetStatus(GameStatusType::Play);
    s.SetStatus(GameStatusType::Lose);
    s.SetStatus(GameStatusType::Play);
    s.SetStatus(GameStatusType::Lose);
    ASSERT_TRUE(s.Shown(s.screens.loseRestart));
    s.screens.restartBtn->Press();
    // The flag carries the wish to go straight into play across the reload. The new scene consumes
    // it, as the 0 checked below shows; left at 1 it would still be set for the next load.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::IS_CONTINUE), 1);
    s.Frames(2);
    ASSERT_EQ(s.loads, 2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    EXPECT_FALSE(s.Shown(s.screens.startUI));
    EXPECT_TRUE(s.Shown(s.screens.gameUI));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Prefs::IS_CONTINUE), 0);
    EXPECT_EQ(s.Fake().Count("Show interstitial"), 0);
    // No handler was left behind that could cause a second reload at the end of a later ad.
    EXPECT_EQ(s.Ads().OnInterstitialDismissedEvent.Count(), 0);
}

// The level reloads on whichever of the three interstitial outcomes comes first, and only once.
TEST(UIManagerRestart, AShownInterstitialReloadsOnItsCloseDisplayFailureOrALoadFailure) {
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    struct Case {
        const char* name;
        void (*report)(GameTest::FakeAdNetwork&);
    };
    const Case cases[] = {
        {"closed", [](GameTest::FakeAdNetwork& f) { f.ReportHidden(AdFormat::Interstitial); }},
        {"display failed", [](GameTest::FakeAdNetwork& f) { f.ReportDisplayFailed(AdFormat::Interstitial); }},
        {"load failed", [](GameTest::FakeAdNetwork& f) { f.ReportLoadFailed(AdFormat::Interstitial); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLevel s;
        s.Frame();
        // Switched off after the first frame: the ad for this restart is already there, while
        // loads asked for later stay unfilled.
        s.Fake().fillOnLoad = false;
        s.SetStatus(GameStatusType::Play);
        s.SetStatus(GameStatusType::Win);
        // The next-level button of the win screen takes the same route through an interstitial as
        // the restart does.
        s.screens.nextBtn->Press();
        EXPECT_EQ(s.Ads().OnInterstitialDismissedEvent.Count(), 1);
        EXPECT_EQ(s.Fake().Count("Show interstitial"), 1);
        // Three frames without a report from the network must not reload the level.
        s.Frames(3);
        EXPECT_EQ(s.loads, 1);  // waits for the ad
        c.report(s.Fake());
        s.Frames(2);
        EXPECT_EQ(s.loads, 2);
        EXPECT_EQ(s.Status(), GameStatusType::Play);
        // Whichever outcome came first, the handlers of all three are gone. If just the one that
        // fired were removed, the other two could reload the level again later.
        EXPECT_EQ(s.Ads().OnInterstitialDismissedEvent.Count(), 0);
        EXPECT_EQ(s.Ads().InterstitialFailedToDisplayEvent.Count(), 0);
        EXPECT_EQ(s.Ads().OnInterstitialFailedEvent.Count(), 0);
        // A later outcome of the same ad reloads nothing more.
        s.Fake().ReportHidden(AdFormat::Interstitial);
        s.Frames(2);
        EXPECT_EQ(s.loads, 2);
    }
}

// The advertising manager outlives the reload, but the handlers belong to the old scene's
// controller. The test leaves some subscribed by closing an ad without a reward, restarts, and
// then checks that they went with the scene.
TEST(UIManagerRestart, HandlersLeftOnTheAdvertisingManagerDieWithTheirScene) {
    ScreenLevel s(WithPlayer());
    // Keeps the fake from refilling after the rewarded ad is closed, which is what makes the
    // second press of the continue find no ad.
    s.Fake().fillOnLoad = false;
    s.Fake().SetReady(AdFormat::Interstitial, false);  // the restart reloads at once
    s.SetStatus(GameStatusType::Play);
    s.parts.player->KillPlayer();
    s.Frame();
    s.screens.continueBtn->Press();  // shown: reward and revenue handlers stay subscribed
    s.Fake().ReportHidden(AdFormat::Rewarded);
    s.Frame();
    s.screens.continueBtn->Press();  // not ready now: the restart offer
    ASSERT_TRUE(s.Shown(s.screens.loseRestart));
    s.screens.restartBtn->Press();
    s.Frames(2);
    ASSERT_EQ(s.loads, 2);
    auto& ads = s.Ads();
    // Checked before the late reports are sent, so a handler that removed itself on its first call
    // could not hide a leftover subscription.
    EXPECT_EQ(ads.OnRewardedAdReceivedRewardEvent.Count(), 0);
    EXPECT_EQ(ads.OnRewardedAdRevenuePaidEvent.Count(), 0);
    EXPECT_EQ(ads.OnRewardedAdFailedToDisplayEvent.Count(), 0);
    // Late reports of the old ad touch nothing in the new scene.
    s.Fake().ReportReward();
    s.Fake().ReportRevenue(AdFormat::Rewarded);
    s.Fake().ReportDisplayFailed(AdFormat::Rewarded);
    s.Frames(2);
    EXPECT_EQ(s.Status(), GameStatusType::Play);
    // The controller of the new scene starts without a remembered loss, so its first loss can
    // offer the continue again.
    EXPECT_FALSE(s.Ui().IsKill());
    EXPECT_EQ(s.Count(s.world.Events(), "rewarded_complete{placement=resurrection}"), 0);
}

// ---------------------------------------------------------------- tutorial hint

TEST(UIManagerTutorial, TheHintStaysOnAnEarlyReleaseAndGoesWithTheBulletOutOrTheLevelsEnd) {
    // The hint listens to the joystick's release and closes when the bullet's object is active at
    // that moment. It also closes when the level ends, and both ways out remove the listener.
    ScreenLevel s(WithPlayer());
    s.SetStatus(GameStatusType::Play);
    auto& player = *s.parts.player;
    DynamicJoystick& joystick = *s.parts.joystick.joystick;
    int shots = 0;
    // Counts shots through the player's event, to show that starting the hint fires exactly one.
    player.Shoot.Add(engine::Callback<>([&shots] { ++shots; }));
    Players::Bullet* bullet = player.Bullet();
    ASSERT_NE(bullet, nullptr);

    s.Ui().StartTutor();
    EXPECT_TRUE(s.Shown(s.screens.tutorUI));
    EXPECT_EQ(shots, 1);
    bullet->gameObject().SetActive(false);
    // The early release must keep the listener as well as the hint, or the second release below
    // would have nothing to close it with.
    joystick.OnUpHand.Invoke();  // released before the bullet is out
    EXPECT_TRUE(s.Shown(s.screens.tutorUI));
    bullet->gameObject().SetActive(true);
    joystick.OnUpHand.Invoke();
    EXPECT_FALSE(s.Shown(s.screens.tutorUI));
    // Taken while no hint is open, as the baseline for the counts that follow: one more while a
    // hint is up, the same again after it has gone.
    const int upHandlers = joystick.OnUpHand.Count();

    s.Ui().StartTutor();  // the next stop
    EXPECT_EQ(joystick.OnUpHand.Count(), upHandlers + 1);
    // With the bullet inactive a release could not close the hint, so its disappearance must come
    // from the change to Lose.
    bullet->gameObject().SetActive(false);
    s.SetStatus(GameStatusType::Lose);
    EXPECT_FALSE(s.Shown(s.screens.tutorUI));
    EXPECT_EQ(joystick.OnUpHand.Count(), upHandlers);
    s.SetStatus(GameStatusType::Play);  // a resurrection does not bring it back
    EXPECT_FALSE(s.Shown(s.screens.tutorUI));
}

}  // namespace
