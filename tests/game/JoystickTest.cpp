// The on-screen joystick: touch and release events, the base under the finger and following it,
// the input from the finger's offset, the 0.15 s reset, axis restriction, snapping, dead zone,
// and the error outside a canvas. Most cases hand pointer events to the control directly; one
// goes through the input layer and the EventSystem as a finger would.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/DynamicJoystick.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Vector2;

// Direct calls bypass the EventSystem, so the event is filled in by hand. Press point and current
// point are the same, even for drags, and the other fields keep their defaults.
engine::PointerEventData At(Vector2 position) {
    engine::PointerEventData data;
    data.position = position;
    data.pressPosition = position;
    return data;
}

// A world with one joystick in it and counters for its two events. The listeners capture this, so
// a Pad must not be copied or moved once built. The world is declared first and so outlives the
// pointers in parts.
struct Pad {
    GameTest::GameWorld world;
    GameTest::JoystickParts parts;
    int taps = 0;
    int lifts = 0;

    // The axes and listeners are set before the first step, so the joystick's first frame already
    // runs with them.
    explicit Pad(float scaleFactor = 1.0f, AxisOptions axes = AxisOptions::Both) {
        parts = GameTest::AddJoystick(scaleFactor);
        parts.joystick->axisOptions = axes;
        parts.joystick->OnTape.Add([this] { ++taps; });
        parts.joystick->OnUpHand.Add([this] { ++lifts; });
        world.Step(1);
    }
    DynamicJoystick& Stick() { return *parts.joystick; }
    bool BaseShown() const { return parts.background->gameObject().ActiveSelf(); }
    // Drops z so the result can be compared directly with a finger position in pixels.
    Vector2 BaseOnScreen() const {
        const engine::Vector3 p = parts.background->Position();
        return {p.x, p.y};
    }
    // The offset from the resting place in canvas units, which equal pixels only at scale factor
    // 1.
    Vector2 Handle() const { return parts.handle->AnchoredPosition(); }
};

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(Joystick, StartsHiddenWithTheHandleCentred) {
    Pad pad;
    EXPECT_FALSE(pad.BaseShown());
    ExpectNear(pad.Handle(), {0, 0});
    // With a centred pivot the base's position is its centre, which is what the touch tests
    // compare with the finger.
    ExpectNear(pad.parts.background->Pivot(), {0.5f, 0.5f});
}

TEST(Joystick, ATouchShowsTheBaseUnderTheFingerAndAReleaseHidesIt) {
    Pad pad;
    pad.Stick().OnPointerDown(At({300, 400}));
    EXPECT_EQ(pad.taps, 1);
    EXPECT_TRUE(pad.BaseShown());
    ExpectNear(pad.BaseOnScreen(), {300, 400});
    // The finger is exactly on the centre of the base, so a touch alone gives no input.
    ExpectNear(pad.Stick().Direction(), {0, 0});

    pad.Stick().OnDrag(At({350, 400}));
    ExpectNear(pad.Handle(), {50, 0});
    pad.Stick().CheckOnTape();  // raises again while the finger is down
    EXPECT_EQ(pad.taps, 2);

    pad.Stick().OnPointerUp(At({350, 400}));
    EXPECT_EQ(pad.lifts, 1);
    EXPECT_FALSE(pad.BaseShown());
    ExpectNear(pad.Handle(), {0, 0});
    ExpectNear(pad.Stick().Direction(), {0, 0});
    pad.Stick().CheckOnTape();  // no finger: nothing
    EXPECT_EQ(pad.taps, 2);
}

// The base has a radius of 100 canvas units, which is 100 * scaleFactor pixels on screen. Input is
// the drag divided by that radius and is capped at 1.
struct ReachCase {
    float scaleFactor;
    float dragPixels;      // to the right of the touch point
    float input;           // expected Horizontal()
    float baseMovePixels;  // how far the base follows on screen
};

// These strings become the test names, so each case needs its own pair of whole numbers. The casts
// to int also keep out decimal points, which test names may not contain.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << "Scale" << int(c.scaleFactor) << "Drag" << int(c.dragPixels);
}

class JoystickReach : public ::testing::TestWithParam<ReachCase> {};

// At scale 1 a drag of 200 px is 200 / 100 = 2 radii: the input is cut to 1 and the base follows
// by the radius left over. At scale 2 the same drag is exactly 1 radius, which does not pass the
// threshold, so the base stays.
TEST_P(JoystickReach, TheInputIsTheOffsetOverTheRadiusAndTheBaseFollowsPastTheThreshold) {
    Pad pad(GetParam().scaleFactor);
    pad.Stick().OnPointerDown(At({300, 400}));
    // Read after the touch, because the touch itself moves the base under the finger.
    const Vector2 before = pad.BaseOnScreen();
    pad.Stick().OnDrag(At({300 + GetParam().dragPixels, 400}));
    EXPECT_NEAR(pad.Stick().Horizontal(), GetParam().input, 1e-4f);
    EXPECT_NEAR(pad.Stick().Vertical(), 0.0f, 1e-6f);
    ExpectNear(pad.BaseOnScreen() - before, {GetParam().baseMovePixels, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Drags, JoystickReach,
    ::testing::Values(ReachCase{1.0f, 50.0f, 0.5f, 0.0f},     // inside the base
                      ReachCase{1.0f, 200.0f, 1.0f, 100.0f},  // twice the radius: (2 - 1) x radius
                      ReachCase{2.0f, 200.0f, 1.0f, 0.0f},    // a doubled canvas: radius 200 px
                      ReachCase{2.0f, 100.0f, 0.5f, 0.0f}),
    ::testing::PrintToStringParamName());

// The first 0.1 s is short of the 0.15 s reset, so the input is still 0.5. The second brings the
// total to 0.2 s and the input is zero, although the finger has not lifted.
TEST(Joystick, AStillFingerReadsZeroAfterFifteenHundredthsButTheHandleStays) {
    Pad pad;
    pad.Stick().OnPointerDown(At({300, 400}));
    pad.Stick().OnDrag(At({350, 400}));
    pad.world.StepSeconds(0.1, 0.02);
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.5f, 1e-4f);
    pad.world.StepSeconds(0.1, 0.02);
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.0f, 1e-6f);
    ExpectNear(pad.Handle(), {50, 0});
    // (340 - 300) / 100 = 0.4, measured from the touch point and not from the last position.
    pad.Stick().OnDrag(At({340, 400}));  // the next movement restores the input
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.4f, 1e-4f);
}

// The reset counts game time, so a whole second of stepping at time scale 0 never reaches it.
TEST(Joystick, WithTimeStoppedTheInputKeepsItsLastValue) {
    Pad pad;
    pad.Stick().OnPointerDown(At({300, 400}));
    pad.Stick().OnDrag(At({350, 400}));
    engine::Time::SetTimeScale(0.0f);  // the settings panel is open
    pad.world.StepSeconds(1.0, 0.02);
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.5f, 1e-4f);
}

TEST(Joystick, AHorizontalJoystickMovesTheHandleOnlySideways) {
    Pad pad(1.0f, AxisOptions::Horizontal);
    pad.Stick().OnPointerDown(At({300, 400}));
    // The drag is 30 right and 40 up; the upward part is dropped from both the handle and the
    // input.
    pad.Stick().OnDrag(At({330, 440}));
    ExpectNear(pad.Handle(), {30, 0});
    EXPECT_NEAR(pad.Stick().Vertical(), 0.0f, 1e-6f);
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.3f, 1e-4f);
}

// An offset of 15 px gives 0.15, which is under 0.2 and reads as zero. An offset of 30 px reads as
// the full 0.3: values outside the zone are not rescaled to start from its edge.
TEST(Joystick, InputsInsideTheDeadZoneReadZero) {
    Pad pad;
    pad.Stick().SetDeadZone(-0.2f);  // stored as its absolute value
    EXPECT_FLOAT_EQ(pad.Stick().DeadZone(), 0.2f);
    pad.Stick().OnPointerDown(At({300, 400}));
    pad.Stick().OnDrag(At({315, 400}));
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.0f, 1e-6f);
    pad.Stick().OnDrag(At({330, 400}));
    EXPECT_NEAR(pad.Stick().Horizontal(), 0.3f, 1e-4f);
}

// The drag is an offset from the touch point in pixels, and the expected values are whole steps of
// -1, 0 or 1.
struct SnapCase {
    const char* name;
    AxisOptions axes;
    Vector2 drag;
    float horizontal;
    float vertical;
};

// Only makes failure output readable; the test names come from the lambda given to the suite.
void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << c.name;
}

class JoystickSnap : public ::testing::TestWithParam<SnapCase> {};

// With both axes on, a drag of {10, 80} is about 7 degrees from up, so the sideways part snaps to
// 0 and the vertical to 1, while at 45 degrees both snap to 1. With a single axis the angle does
// not matter and the sign decides: {5, 80} on the horizontal axis still gives 1.
TEST_P(JoystickSnap, SnapsEachAxisByTheAngleFromUp) {
    Pad pad(1.0f, GetParam().axes);
    pad.Stick().snapX = true;
    pad.Stick().snapY = true;
    pad.Stick().OnPointerDown(At({300, 400}));
    pad.Stick().OnDrag(At(Vector2{300, 400} + GetParam().drag));
    EXPECT_FLOAT_EQ(pad.Stick().Horizontal(), GetParam().horizontal);
    EXPECT_FLOAT_EQ(pad.Stick().Vertical(), GetParam().vertical);
}

INSTANTIATE_TEST_SUITE_P(Angles, JoystickSnap,
                         ::testing::Values(SnapCase{"BothNearUp", AxisOptions::Both, {10, 80}, 0, 1},
                                           SnapCase{"BothDiagonal", AxisOptions::Both, {50, 50}, 1, 1},
                                           SnapCase{"BothNearLeft", AxisOptions::Both, {-80, 5}, -1, 0},
                                           SnapCase{"BothNearDown", AxisOptions::Both, {20, -80}, 0, -1},
                                           SnapCase{"HorizontalOnly", AxisOptions::Horizontal, {5, 80}, 1, 0},
                                           SnapCase{"VerticalOnly", AxisOptions::Vertical, {80, -5}, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The joystick gets a base and a handle like any other, so the canvas is the one thing it lacks.
TEST(Joystick, OutsideACanvasItLogsAndIgnoresTheFinger) {
    GameTest::GameWorld world;
    DynamicJoystick* joystick = nullptr;
    {
        engine::BuildScope scope;
        engine::GameObject& area = engine::GameObject::Create("Loose joystick");
        area.AddComponent<engine::RectTransform>();
        engine::GameObject& base = engine::GameObject::Create("Base", &area.transform());
        joystick = &area.AddComponent<DynamicJoystick>();
        joystick->background = &base.AddComponent<engine::RectTransform>();
        joystick->handle =
            &engine::GameObject::Create("Knob", &base.transform()).AddComponent<engine::RectTransform>();
    }
    world.Step(1);
    // The error is there after the first step, before any finger touches the joystick.
    EXPECT_TRUE(world.Log().Contains("The Joystick is not placed inside a canvas"));
    joystick->OnPointerDown(At({300, 400}));
    // A drag of 100 px would read as 1 on a canvas at scale 1.
    joystick->OnDrag(At({400, 400}));
    EXPECT_FLOAT_EQ(joystick->Horizontal(), 0.0f);
}

TEST(Joystick, AFingerThroughTheInputLayerRaisesBothEvents) {
    GameTest::GameWorld world;
    // Input state is static and shared by the tests in a process, so it is cleared here and again
    // at the end to keep events from leaking between them.
    engine::Input::Reset();
    GameTest::AddEventSystem();
    GameTest::JoystickParts parts = GameTest::AddJoystick();
    int taps = 0;
    int lifts = 0;
    parts.joystick->OnTape.Add([&] { ++taps; });
    parts.joystick->OnUpHand.Add([&] { ++lifts; });
    GameTest::InputFrame(world.Engine());

    // Press, move and release get an input frame each, since a queued event reaches the joystick
    // only when a frame handles it.
    GameTest::QueuePress({200, 300});
    GameTest::InputFrame(world.Engine());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(parts.background->gameObject().ActiveSelf());
    GameTest::QueueMove({260, 300});
    GameTest::InputFrame(world.Engine());
    // (260 - 200) / 100 = 0.6, the same rule as for events handed over directly.
    EXPECT_NEAR(parts.joystick->Horizontal(), 0.6f, 1e-3f);
    GameTest::QueueRelease({260, 300});
    GameTest::InputFrame(world.Engine());
    EXPECT_EQ(lifts, 1);
    EXPECT_FALSE(parts.background->gameObject().ActiveSelf());
    engine::Input::Reset();
}

}  // namespace
