// The shipped level scene on a phone's screen: notches and the home indicator (safe-area insets),
// small and sideways screens, the Back button and fingers on the ads. The player acts only
// through engine::Input, as everywhere in the shipped-scene tests.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/BackNavigation.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Players/Bullet.h"
#include "services/ads/AdSdk.h"
#include "services/ads/CallToAction.h"
#include "tests/content/ShippedLevel.h"
#include "tests/game/support/ScreenKit.h"
#include "tests/game/support/ShootingKit.h"

namespace ContentTest {
namespace {

using engine::Screen;
using engine::Vector2;
using Levels::GameStatusType;
using services::ads::ScreenRect;

/// A rect in screen pixels, y up.
struct Box {
    float x0, y0, x1, y1;
    // The slack, half a pixel by default, absorbs rounding in the layout: a box ending at 1170.4
    // still counts as inside a screen 1170 wide, one ending at 1170.6 does not.
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    // The comparisons are strict, so boxes that merely share an edge do not overlap.
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};

// Starts with an empty box at the first corner and widens it to take in each of the others. The
// result is the upright box around the element, whatever order the corners come in and even if the
// element is turned.
Box BoxOf(const engine::RectTransform& rect) {
    const auto c = const_cast<engine::RectTransform&>(rect).ScreenCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

// Gives no value when the name is not in the scene or has no RectTransform. Callers that
// dereference the result at once rely on the element existing; those that loop over names mostly
// assert it first, to report which one is missing.
std::optional<Box> BoxOf(const ShippedLevel& s, const std::string& name) {
    engine::GameObject* o = s.Find(name);
    auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    return BoxOf(*rect);
}

/// A window rect (y down) as a box (y up).
Box BoxOf(const ScreenRect& r) {
    // Flipping y also swaps the edges: the rect's lower edge, y + height, becomes y0. On a screen
    // 2532 high, a rect at y 2332 with height 100 becomes y0 = 100 and y1 = 200.
    const float h = float(Screen::Height());
    return {r.x, h - r.y - r.height, r.x + r.width, h - r.y};
}

// The part of the screen the insets leave free, in pixels with y up, so the top inset comes off
// the high end. At 1170x2532 with 141 at the top and 102 at the bottom, it runs from y 102 to y
// 2391.
Box SafeBox() {
    const Screen::Insets i = Screen::SafeInsets();
    return {i.left, i.bottom, float(Screen::Width()) - i.right, float(Screen::Height()) - i.top};
}

Box WholeScreen() {
    return {0, 0, float(Screen::Width()), float(Screen::Height())};
}

/// A screen point at fractions of the screen from its bottom left.
Vector2 At(float fx, float fy) {
    return {float(Screen::Width()) * fx, float(Screen::Height()) * fy};
}

// Counts the lines of the "ad" trace whose field `kind` equals `name`. A line without that field
// yields an empty string and adds nothing for the names used here. The count covers the whole
// session, so successive checks in a test build on each other.
int Trace(ShippedLevel& s, const std::string& kind, const std::string& name) {
    int n = 0;
    for (const auto& line : s.world.World().Trace("ad")) n += line.value(kind, "") == name;
    return n;
}

// Only queues the key, which the tests use as Back. The game reacts when frames run, so each
// caller steps at least one frame before it looks at the result.
void PressEscape() {
    engine::InputEvent press;
    press.type = engine::InputEventType::KeyPress;
    press.key = engine::KeyCode::Escape;
    engine::Input::Queue(press);
}

/// The game on a screen of `width` x `height` pixels at `pointScale` pixels per point.
void UseScreen(int width, int height, float pointScale, Screen::Insets insets = {}) {
    // Size, scale and insets are set together on every call. Leaving out the insets therefore puts
    // default ones in place and does not keep those of an earlier call.
    Screen::SetSize(width, height);
    Screen::OverridePointScale(pointScale);
    Screen::OverrideSafeInsets(insets);
}

// ---- safe areas

struct InsetCase {
    const char* edge;
    // In pixels, in the order left, top, right, bottom. The sideways cases carry a bottom inset of
    // 63 as well as the one at the side.
    Screen::Insets insets;
    int width, height;
};

class ShippedSafeArea : public ::testing::TestWithParam<InsetCase> {};

TEST_P(ShippedSafeArea, TheInterfaceKeepsInsideTheSafeAreaAndTheViewAndDimsFillTheScreen) {
    const InsetCase c = GetParam();
    ShippedLevel s;
    // Set before the launch, so that the scene comes up on this screen and does not have to adapt
    // to it afterwards.
    UseScreen(c.width, c.height, 2.0f, c.insets);
    ASSERT_TRUE(s.Launch());
    s.Seconds(0.5);
    const Box safe = SafeBox();
    // Guards the test itself: if the insets had no effect, the safe area would equal the screen
    // and the checks below would prove nothing about it. In the "top" case the height must shrink
    // from 2532 to 2391.
    ASSERT_TRUE(safe.Width() < float(c.width) || safe.Height() < float(c.height));
    for (const char* name : {"Settings button", "Level pill", "Coin pill", "Play button", "Title"}) {
        const auto box = BoxOf(s, name);
        ASSERT_TRUE(box) << name;
        EXPECT_TRUE(box->Inside(safe)) << name << " leaves the safe area at the " << c.edge;
    }
    const auto banner = s.Network().BannerRect(s.ads.Settings().bannerId);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(BoxOf(*banner).Inside(safe)) << "the banner at the " << c.edge;
    const engine::Camera::Viewport view = engine::Camera::Main()->PixelRect();
    EXPECT_EQ(view.width, float(c.width)) << "the 3D view fills the screen";
    EXPECT_EQ(view.height, float(c.height));

    // The settings panel: its dim over the whole screen, its buttons inside the safe area, and a
    // finger reaches them where they are.
    ASSERT_TRUE(s.Tap("Settings button"));
    ASSERT_TRUE(s.Shown("Settings panel"));
    // Asked in this direction, the screen inside the panel, because a dim may reach past the edges
    // but must not leave a strip uncovered. The buttons below are asked the other way round.
    EXPECT_TRUE(WholeScreen().Inside(*BoxOf(s, "Settings panel")));
    for (const char* name : {"Sound button", "Settings restart button", "Settings close button"}) {
        // Position and touch are checked apart: a button can lie inside the safe area and still
        // have something over it that takes the finger.
        EXPECT_TRUE(BoxOf(s, name)->Inside(safe)) << name << " at the " << c.edge;
        EXPECT_TRUE(s.Reachable(name)) << name;
    }
    ASSERT_TRUE(s.Tap("Settings close button"));
    EXPECT_FALSE(s.Shown("Settings panel"));
}

INSTANTIATE_TEST_SUITE_P(EachEdge, ShippedSafeArea,
                         ::testing::Values(InsetCase{"top", {0, 141, 0, 0}, 1170, 2532},
                                           InsetCase{"bottom", {0, 0, 0, 102}, 1170, 2532},
                                           InsetCase{"left", {141, 0, 0, 63}, 2532, 1170},
                                           InsetCase{"right", {0, 0, 141, 63}, 2532, 1170}),
                         [](const auto& info) { return std::string(info.param.edge); });

// A plain TEST beside the parameterised fixture of the same name. GoogleTest puts the
// instantiation's prefix before the others, EachEdge/ShippedSafeArea, so the two count as separate
// suites and their different fixture classes do not clash.
TEST(ShippedSafeArea, TheLoseScreenDimsTheWholeScreenAndItsButtonsStayReachable) {
    ShippedLevel s;
    UseScreen(1170, 2532, 3.0f, {0, 141, 0, 102});
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    ASSERT_TRUE(s.Until([&] { return s.Reachable("No thanks button"); }, 20.0));
    EXPECT_TRUE(WholeScreen().Inside(*BoxOf(s, "Dim")));
    EXPECT_TRUE(BoxOf(s, "Continue button")->Inside(SafeBox()));
    EXPECT_TRUE(BoxOf(s, "No thanks button")->Inside(SafeBox()));
    EXPECT_TRUE(s.Reachable("Continue button"));
}

// ---- small, large and sideways screens

struct ScreenCase {
    const char* name;
    // Width and height are in pixels, while the case names give points: 1080x1920 at 3 pixels per
    // point is 360x640. Keep the two in step when adding a screen, as the names appear in the
    // failure messages.
    int width, height;
    float pointScale;
    /// The least a target may measure, in points: 48 on phones held upright; 44 on other screens,
    /// where a short window's banner (a tenth of the height) may be a little under 48.
    float minimumTarget;
};

class ShippedScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    /// Every button and text of the live scene that is shown, in points; fails for the small.
    static void ExpectThumbSized(const char* screen, float minimum) {
        // Layout boxes are in pixels and the limits in points, so each measure is divided by this.
        // At 3 pixels per point, a button 144 pixels wide measures 48 points.
        const float points = Screen::PointScale();
        // Counted so that the check cannot pass on a scene where no button was found; see the
        // expectation after the loops.
        int buttons = 0;
        for (engine::Button* b : engine::Engine::Current().FindObjectsOfType<engine::Button>()) {
            if (!b->gameObject().ActiveInHierarchy()) continue;
            const Box box = BoxOf(*b->GetComponent<engine::RectTransform>());
            ++buttons;
            // The shorter side decides, since a wide but flat button is still hard to hit. The
            // tenth of a point allows for rounding: with a minimum of 48, a side of 47.9 passes.
            EXPECT_GE(std::min(box.Width(), box.Height()) / points, minimum - 0.1f)
                << b->Name() << " on the " << screen << " screen is " << box.Width() / points << "x"
                << box.Height() / points << " points";
        }
        // An ad's call-to-action is a component of its own and would be missed by the loop over
        // buttons. It is not counted, because a screen may show none.
        for (auto* a : engine::Engine::Current().FindObjectsOfType<services::ads::CallToAction>()) {
            if (!a->gameObject().ActiveInHierarchy()) continue;
            const Box box = BoxOf(*a->GetComponent<engine::RectTransform>());
            EXPECT_GE(std::min(box.Width(), box.Height()) / points, minimum - 0.1f)
                << a->Name() << " on the " << screen << " screen";
        }
        EXPECT_GT(buttons, 0);
        for (engine::Text* t : engine::Engine::Current().FindObjectsOfType<engine::Text>()) {
            if (!t->gameObject().ActiveInHierarchy() || t->GetText().empty()) continue;
            // The font size is in the text's own units. The scale accumulated from its parents
            // turns it into pixels, and the division into points: size 24 at scale 1.5 is 36
            // pixels, or 12 points at 3 pixels per point.
            const float size = float(t->FontSize()) * t->transform().LossyScale().y / points;
            EXPECT_GE(size, 11.95f) << "'" << t->GetText() << "' on the " << screen << " screen is " << size
                                    << " points";
        }
    }
};

TEST_P(ShippedScreens, EveryTargetIsThumbSizedEveryTextReadableAndTheBannerSmall) {
    const ScreenCase c = GetParam();
    ShippedLevel s;
    UseScreen(c.width, c.height, c.pointScale);
    ASSERT_TRUE(s.Launch());
    s.Seconds(0.5);
    ExpectThumbSized(c.name, c.minimumTarget);
    const auto banner = s.Network().BannerRect(s.ads.Settings().bannerId);
    ASSERT_TRUE(banner);
    EXPECT_LE(banner->height, float(c.height) * 0.1f + 0.5f) << "the banner's share of the height";

    ASSERT_TRUE(s.Tap("Settings button"));
    // ExpectThumbSized measures just what is active at the moment, so it is called again for each
    // state the test reaches: start, settings, play, the lose offer and the ad.
    ExpectThumbSized(c.name, c.minimumTarget);
    ASSERT_TRUE(s.Tap("Settings button"));

    ASSERT_TRUE(s.PlayToTheFirstStop());
    s.Frames(1);
    ExpectThumbSized(c.name, c.minimumTarget);
    // A wide shot on the first stop: the continue offer, then its ad.
    const Vector2 game = At(0.5f, 0.5f);
    s.Press(game);
    // The drag starts once time has dropped below the steering scale. Moves sent earlier would not
    // be steering the bullet in slow motion.
    ASSERT_TRUE(s.Until([&] { return engine::Time::TimeScale() < Players::Bullet::kSteerTimeScale; }, 5.0));
    Vector2 finger = game;
    // The step is a share of the width, so the sweep is alike on every screen. At 1080 pixels the
    // finger starts at 540 and moves 18 a frame; after 30 frames it has reached the limit of 4 and
    // stays there for the last 10, still on the screen.
    for (int i = 0; i < 40; ++i) {
        finger.x = std::max(4.0f, finger.x - float(c.width) / 60.0f);
        GameTest::QueueMove(finger);
        s.Frames(1);
    }
    s.Release(finger);
    ASSERT_TRUE(s.Until([&] { return s.Reachable("No thanks button"); }, 20.0));
    ExpectThumbSized(c.name, c.minimumTarget);
    ASSERT_TRUE(s.Tap("Continue button"));
    ASSERT_TRUE(s.Network().ShowingAd());
    ExpectThumbSized(c.name, c.minimumTarget);
}

INSTANTIATE_TEST_SUITE_P(Phones, ShippedScreens,
                         ::testing::Values(ScreenCase{"small_360x640", 1080, 1920, 3.0f, 48.0f},
                                           ScreenCase{"mid_390x844", 1170, 2532, 3.0f, 48.0f},
                                           ScreenCase{"large_412x915", 1082, 2402, 2.625f, 48.0f},
                                           ScreenCase{"desktop_1280x720", 1280, 720, 1.0f, 44.0f},
                                           ScreenCase{"short_800x450", 800, 450, 1.0f, 44.0f},
                                           ScreenCase{"tablet_1024x768", 2048, 1536, 2.0f, 44.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Back

TEST(ShippedBack, BackClosesTheTopLayerAsItsCloseButtonWouldAndNothingAtTheStart) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    s.Frames(1);
    EXPECT_EQ(engine::BackNavigation::OpenLayers(), 0) << "at the start Back leaves the page";
    PressEscape();
    s.Frames(2);
    EXPECT_EQ(s.Status(), GameStatusType::Start);

    ASSERT_TRUE(s.Tap("Settings button"));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    // Each thing that Back can close is one open layer. The counts in this test follow them: none
    // at the start, one for the panel, one for the lose offer, two with the ad over it.
    EXPECT_EQ(engine::BackNavigation::OpenLayers(), 1);
    PressEscape();
    s.Frames(1);
    EXPECT_FALSE(s.Shown("Settings panel"));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "closed as the gear closes it";
    EXPECT_EQ(engine::BackNavigation::OpenLayers(), 0);

    // The lose screen's offer: Back is NO THANKS, a restart through the interstitial, whose
    // countdown Back cannot cut short; once it may be closed, Back closes it.
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    ASSERT_TRUE(s.Until([&] { return s.Reachable("No thanks button"); }, 20.0));
    s.Frames(1);
    EXPECT_EQ(engine::BackNavigation::OpenLayers(), 1);
    PressEscape();
    s.Frames(1);
    auto ad = s.Network().ShowingAd();
    ASSERT_TRUE(ad) << "Back on the offer restarts as NO THANKS does";
    EXPECT_EQ(ad->format, services::ads::AdFormat::Interstitial);
    s.Frames(1);
    EXPECT_EQ(engine::BackNavigation::OpenLayers(), 2) << "the ad over the offer";
    PressEscape();
    s.Frames(2);
    EXPECT_TRUE(s.Network().ShowingAd()) << "no close button yet, so Back leaves it up";
    // Asks the network anew on each poll, since the close button appears while the ad is already
    // up. The wait relies on the ad still showing, as expected just above.
    ASSERT_TRUE(s.Until([&] { return s.Network().ShowingAd()->closeButton.has_value(); }, 5.0));
    PressEscape();
    s.Frames(3);
    EXPECT_FALSE(s.Network().ShowingAd());
    EXPECT_EQ(s.Status(), GameStatusType::Play) << "the restart went on into play";
}

// Differs from the interstitial in the test before: a rewarded ad gives way to Back at once, with
// no wait for a close button, and the price is the reward. The state behind it must therefore
// still be Lose.
TEST(ShippedBack, BackOnTheRewardedAdSkipsItWithoutTheReward) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    ASSERT_TRUE(s.Until([&] { return s.Reachable("Continue button"); }, 20.0));
    ASSERT_TRUE(s.Tap("Continue button"));
    ASSERT_TRUE(s.Network().ShowingAd());
    PressEscape();
    s.Frames(2);
    EXPECT_FALSE(s.Network().ShowingAd());
    EXPECT_EQ(s.Status(), GameStatusType::Lose) << "skipped: no reward, the player stays down";
    EXPECT_EQ(Trace(s, "action", "skip"), 1);
}

// ---- fingers on ads

/// To the lose screen, then Back (NO THANKS) with a finger held on the middle of the screen:
/// the interstitial comes up under a finger that was already down.
bool InterstitialUnderAFinger(ShippedLevel& s) {
    // Goes as far as the lose screen with NO THANKS in reach and stops at the first step that
    // fails. The press and the Back that brings up the ad are left to the caller, which needs them
    // in that order.
    if (!s.Launch() || !s.PlayToTheFirstStop() || !s.ShootWide()) return false;
    if (!s.Until([&] { return s.Reachable("No thanks button"); }, 20.0)) return false;
    return true;
}

TEST(ShippedAdFingers, OnlyATapBegunAndEndedOnTheCallToActionAfterHalfASecondClicksTheAd) {
    ShippedLevel s;
    ASSERT_TRUE(InterstitialUnderAFinger(s));
    // The finger must go down before Back is queued, so that the ad appears under a touch that
    // began without it.
    s.Press(At(0.5f, 0.35f));
    PressEscape();
    s.Frames(1);
    auto ad = s.Network().ShowingAd();
    ASSERT_TRUE(ad);
    // The ad's rects are in window coordinates with y down, while input takes screen points with y
    // up, so both targets are converted. The second lies 40 pixels in from the creative's corner,
    // on the card but off the call-to-action.
    const Vector2 action = GameTest::FromWindow(ad->callToAction.Center());
    const Vector2 card = GameTest::FromWindow({ad->creative.x + 40.0f, ad->creative.y + 40.0f});
    ASSERT_TRUE(BoxOf(ad->creative).Inside(SafeBox()));
    // Sliding onto the call-to-action before lifting makes the release land on it. What must
    // disqualify the tap is its beginning, not its end.
    GameTest::QueueMove(action);
    s.Frames(1);
    s.Release(action);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 0) << "a finger down before the ad appeared";

    s.TapAt(action);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 0) << "a tap in the ad's first half second";
    // From here on the delay is over, so the refusals that follow are due to where the finger goes
    // down or comes up, not to when.
    s.Seconds(services::ads::CallToAction::kArmDelaySeconds);

    s.TapAt(card);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 0) << "the card beside the call-to-action";
    s.Press(card);
    GameTest::QueueMove(action);
    s.Frames(1);
    s.Release(action);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 0) << "begun on the card, ended on the call-to-action";
    s.Press(action);
    GameTest::QueueMove(card);
    s.Frames(1);
    s.Release(card);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 0) << "begun on the call-to-action, ended off it";

    // The same tap as the one refused earlier, now after the delay. The count of exactly 1 also
    // confirms that none of the attempts before it was recorded late.
    s.TapAt(action);
    EXPECT_EQ(Trace(s, "action", "creative_tap"), 1) << "a deliberate tap on the call-to-action";
}

TEST(ShippedAdFingers, TheBannerIsDimmedAndOutOfReachUnderAPanelOrTheLoseScreen) {
    ShippedLevel s;
    ASSERT_TRUE(s.Launch());
    s.Seconds(1.0);
    const auto banner = s.Network().BannerRect(s.ads.Settings().bannerId);
    ASSERT_TRUE(banner);
    const Vector2 middle = GameTest::FromWindow(banner->Center());
    // Taken while nothing covers the banner, as the reference for the checks below. A panel
    // already open at this point would be mistaken for the banner's own canvas.
    engine::Canvas* bannerCanvas = engine::EventSystem::Raycast(middle).canvas;
    ASSERT_NE(bannerCanvas, nullptr);
    // Three things have to hold together: the dim is what a finger at the banner's middle would
    // hit, its canvas sorts after the banner's, and it covers the whole banner, not just the
    // middle that was probed.
    auto drawnAbove = [&](const std::string& dim) {
        const engine::EventSystem::Hit hit = engine::EventSystem::Raycast(middle);
        const auto order = engine::Canvas::SortedRootCanvases();
        const auto at = [&](engine::Canvas* c) {
            return std::find(order.begin(), order.end(), c) - order.begin();
        };
        return hit.object == s.Find(dim) && at(hit.canvas) > at(bannerCanvas) &&
               BoxOf(*banner).Inside(*BoxOf(s, dim));
    };
    ASSERT_TRUE(s.Tap("Settings button"));
    EXPECT_TRUE(drawnAbove("Settings panel")) << "the settings dim covers the banner and takes its taps";
    ASSERT_TRUE(s.Tap("Settings button"));
    // Closing the panel must give the banner its touches back, so the same point has to hit the
    // canvas recorded at the beginning.
    EXPECT_EQ(engine::EventSystem::Raycast(middle).canvas, bannerCanvas) << "in the clear again";

    ASSERT_TRUE(s.PlayToTheFirstStop());
    ASSERT_TRUE(s.ShootWide());
    ASSERT_TRUE(s.Until([&] { return s.Reachable("No thanks button"); }, 20.0));
    EXPECT_TRUE(drawnAbove("Dim")) << "the lose screen's dim covers the banner";
    s.Seconds(1.0);
    s.TapAt(middle);
    EXPECT_EQ(Trace(s, "action", "banner_tap"), 0);
}

TEST(ShippedAdFingers, TheSteeringHintKeepsClearOfTheBannerAndFollowsARotation) {
    ShippedLevel s;  // level 1: the tutorial's hint comes with the first shot
    ASSERT_TRUE(s.Launch());
    ASSERT_TRUE(s.PlayToTheFirstStop());
    const Vector2 finger = At(0.5f, 0.5f);
    // Held down until the end of the test: the hint belongs to a shot being steered, and the turn
    // of the screen has to happen in the middle of it.
    s.Press(finger);
    ASSERT_TRUE(s.Until([&] { return s.Shown("Drag hand"); }, 5.0));
    const auto banner = s.Network().BannerRect(s.ads.Settings().bannerId);
    ASSERT_TRUE(banner);
    const std::vector<std::string> hint{"Drag hand", "Arrow left", "Arrow right", "Tutorial pill",
                                        "Tutorial label"};
    auto expectClear = [&](const char* when) {
        // The banner's place is read on every call, because turning the screen moves it. The rect
        // fetched before the turn would be compared with hints laid out for another screen.
        const Box strip = BoxOf(*s.Network().BannerRect(s.ads.Settings().bannerId));
        for (const auto& name : hint) EXPECT_FALSE(BoxOf(s, name)->Overlaps(strip)) << name << " " << when;
    };
    for (int i = 0; i < 6; ++i) {
        expectClear("upright");
        s.Seconds(0.1);  // game time runs at a tenth: the hand moves a little each time
    }

    // Turned sideways mid slow motion, the finger still down: the ring comes back under it and
    // the hints move between their new places.
    UseScreen(1280, 720, 1.0f);
    s.Frames(2);
    ASSERT_TRUE(s.Shown("Joystick base"));
    const Box ring = *BoxOf(s, "Joystick base");
    // Read back from the input and not taken from `finger`, whose coordinates were worked out for
    // the upright screen. The ring has to be centred, to within a pixel, on where the input now
    // has the finger.
    const Vector2 at = engine::Input::MousePosition();
    EXPECT_NEAR((ring.x0 + ring.x1) * 0.5f, at.x, 1.0f);
    EXPECT_NEAR((ring.y0 + ring.y1) * 0.5f, at.y, 1.0f);
    // Checked frame by frame, since the hand is moving: a single look could miss the moment when
    // it crosses the banner or leaves the screen.
    for (int i = 0; i < 30; ++i) {
        s.Frames(1);
        expectClear("sideways");
        const Box hand = *BoxOf(s, "Drag hand");
        ASSERT_TRUE(hand.Inside(WholeScreen())) << "the hand stays on the turned screen";
    }
    s.Release(finger);
}

}  // namespace
}  // namespace ContentTest
