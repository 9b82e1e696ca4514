// The interface's hint animations: the hand and the sliding and pulsing buttons.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/UI/AnimateButton.h"
#include "game/UI/ButtonMovement.h"
#include "game/UI/HandMovement.h"
#include "tests/game/support/GameWorld.h"

namespace {

using engine::Ref;
using engine::Vector3;

// For values read within or at the end of a short animation, where a frame or so of timing is the
// main error.
constexpr float kTol = 0.03f;
// A chained leg starts on the frame after the one its predecessor ended in, so a shuttle of legs
// lags a frame per leg.
constexpr float kChainTol = 0.15f;

// Creates a bare object to serve as a position marker. The returned reference belongs to the
// scene, so it is good as long as the object exists.
engine::Transform& Point(const std::string& name, Vector3 at) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.transform().SetPosition(at);
    return go.transform();
}

// ---- HandMovement, ButtonMovement, AnimateButton ----

TEST(HandMovement, MovesToAThenToBOneSecondEachAndRestartsTheLoopFromItsFirstStep) {
    // The hand starts at the origin. Counted from the first step, it is at x = 1 after 0.5 s, at A
    // after 1 s, at y = 2 after 1.5 s and at y = 3.8 after 1.95 s; the loop begins again at 2 s.
    GameTest::GameWorld world;
    Ref<UI::HandMovement> hand;
    ASSERT_TRUE(world.LoadLevel([&hand] {
        // A and B are placed so that each leg moves along one axis: x on the way to A, y on the
        // way to B. A wrong leg then shows in the wrong coordinate.
        engine::Transform& a = Point("A", {2, 0, 0});
        engine::Transform& b = Point("B", {2, 4, 0});
        auto& h = engine::GameObject::Create("Hand").AddComponent<UI::HandMovement>();
        h.PointA = &a;
        h.PointB = &b;
        hand = &h;
    }));
    // One frame lets the component start its animation before time is measured.
    world.Step(1);
    world.StepSeconds(0.5);
    EXPECT_NEAR(hand->transform().Position().x, 1.0f, kChainTol) << "linear, from where it stood";
    world.StepSeconds(0.5);
    // An exact comparison works here because the first leg ends on A itself and the next one has
    // not moved the hand yet.
    EXPECT_EQ(hand->transform().Position(), (Vector3{2, 0, 0}));
    world.StepSeconds(0.5);
    EXPECT_NEAR(hand->transform().Position().y, 2.0f, kChainTol);
    // Read just short of the full second, as the loop would otherwise wrap: 0.95 of the 4 units is
    // 3.8.
    world.StepSeconds(0.45);
    EXPECT_NEAR(hand->transform().Position().y, 3.8f, kChainTol);
    // Each loop starts again from the first step's start: where the hand stood, then to A.
    world.StepSeconds(0.55);
    EXPECT_NEAR(hand->transform().Position().x, 1.0f, kChainTol);
    // Height 0 at once, with no leg leading back from B.
    EXPECT_NEAR(hand->transform().Position().y, 0.0f, 1e-4f);
    world.StepSeconds(0.5);
    EXPECT_NEAR(hand->transform().Position().x, 2.0f, kChainTol);
}

TEST(ButtonMovement, SlidesToLocalYMinusEightyOnceWhilePulsingForever) {
    GameTest::GameWorld world;
    Ref<UI::ButtonMovement> button;
    ASSERT_TRUE(world.LoadLevel([&button] {
        engine::GameObject& go = engine::GameObject::Create("Button");
        go.transform().SetLocalPosition({10, 200, 0});
        button = &go.AddComponent<UI::ButtonMovement>();
    }));
    world.Step(1);
    world.StepSeconds(0.35);
    EXPECT_NEAR(button->transform().LocalScale().x, 1.2f, kTol);
    world.StepSeconds(0.35);
    EXPECT_NEAR(button->transform().LocalScale().x, 1.0f, kTol);
    // The three steps add up to 1 s, the end of the slide. The loose tolerance allows for a last
    // frame still to come; the check two seconds later is strict.
    world.StepSeconds(0.3);
    EXPECT_NEAR(button->transform().LocalPosition().y, -80.0f, 0.5f);
    EXPECT_NEAR(button->transform().LocalPosition().x, 10.0f, 1e-4f);
    world.StepSeconds(2.0);
    EXPECT_NEAR(button->transform().LocalPosition().y, -80.0f, 1e-4f) << "the slide runs once";
    // About 3.05 s in, four pulses of 0.7 s are over and the fifth is growing, so the scale is
    // clearly above 1 even with some frame lag.
    world.StepSeconds(0.05);
    EXPECT_GT(button->transform().LocalScale().x, 1.0f + 1e-3f) << "still pulsing";
}

struct PulseCase {
    const char* name;
    UI::AnimationState state;
    float scaleAtHalfSecond;
};

// gtest finds this by argument-dependent lookup and prints the case's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimateButtonTest : public ::testing::TestWithParam<PulseCase> {};

// Scale is expected to read 1.1, 1.0 and 1.1 at 0.5, 1.0 and 1.5 s, the third reading proving the
// loop. The other states must read 1.0 at all three times.
TEST_P(AnimateButtonTest, OnlyTheScaleStatePulses) {
    GameTest::GameWorld world;
    Ref<engine::GameObject> pulsing;
    const PulseCase c = GetParam();
    ASSERT_TRUE(world.LoadLevel([&pulsing, c] {
        engine::GameObject& target = engine::GameObject::Create("Target");
        // The animator sits on an object of its own, so the pulse has to reach the one named in
        // obj.
        auto& a = engine::GameObject::Create("Animator").AddComponent<UI::AnimateButton>();
        a.obj = &target;
        a._state = c.state;
        pulsing = &target;
    }));
    world.Step(1);
    world.StepSeconds(0.5);
    EXPECT_NEAR(pulsing->transform().LocalScale().x, c.scaleAtHalfSecond, kTol);
    world.StepSeconds(0.5);
    EXPECT_NEAR(pulsing->transform().LocalScale().x, 1.0f, kTol);
    world.StepSeconds(0.5);
    EXPECT_NEAR(pulsing->transform().LocalScale().x, c.scaleAtHalfSecond, kTol) << "looped";
}

INSTANTIATE_TEST_SUITE_P(States, AnimateButtonTest,
                         ::testing::Values(PulseCase{"Scale", UI::AnimationState::Scale, 1.1f},
                                           PulseCase{"Rotate", UI::AnimationState::Rotate, 1.0f},
                                           PulseCase{"Transparency", UI::AnimationState::Transparency, 1.0f},
                                           PulseCase{"Move", UI::AnimationState::Move, 1.0f}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) {
                             // gtest needs these suffixes to be unique and alphanumeric, so the
                             // names in the table must stay so.
                             return std::string(info.param.name);
                         });

}  // namespace
