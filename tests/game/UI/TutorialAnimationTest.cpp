// The tutorial hint animations: the bobbing arrow, the shuttling arrow, the hand, the sliding
// and pulsing buttons.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "game/Tutorial/ArrowTutorial.h"
#include "game/UI/AnimateButton.h"
#include "game/UI/ButtonMovement.h"
#include "game/UI/HandMovement.h"
#include "game/moveArrow.h"
#include "tests/game/support/GameWorld.h"

namespace {

using engine::Ref;
using engine::Vector3;

constexpr float kTol = 0.03f;
// A chained leg starts on the frame after the one its predecessor ended in, so a shuttle of legs
// lags a frame per leg.
constexpr float kChainTol = 0.15f;

engine::Transform& Point(const std::string& name, Vector3 at) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.transform().SetPosition(at);
    return go.transform();
}

// ---- moveArrow ----

class MoveArrow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            engine::GameObject& go = engine::GameObject::Create("Arrow");
            go.transform().SetPosition({0, 2, 0});
            arrow = &go.AddComponent<moveArrow>();
        }));
        world.Step(1);
    }

    GameTest::GameWorld world;
    Ref<moveArrow> arrow;
};

TEST_F(MoveArrow, TheFirstLegGoesUpThenItBobsOneAndAQuarterUnitsASecondALeg) {
    EXPECT_EQ(arrow->direction, 1) << "the stored -1 is negated before the first leg";
    world.StepSeconds(1.0);
    EXPECT_NEAR(arrow->transform().Position().y, 3.25f, kTol);
    world.StepSeconds(1.0);
    EXPECT_NEAR(arrow->transform().Position().y, 2.0f, kTol);
    EXPECT_EQ(arrow->direction, 1);
    world.StepSeconds(0.5);
    EXPECT_NEAR(arrow->transform().Position().y, 2.625f, kTol) << "linear";
}

TEST_F(MoveArrow, TheFirstTouchRemovesTheArrow) {
    world.StepSeconds(0.5);
    Ref<engine::GameObject> object = &arrow->gameObject();
    engine::Input::QueuePointerDown(100, 100);
    engine::Input::BeginFrame();
    world.Step(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(arrow);
    world.StepSeconds(1.0);  // its tween went with it
}

// ---- ArrowTutorial ----

class ArrowShuttle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            target = &engine::GameObject::Create("HintPanel");
            engine::Transform& start = Point("Start", {0, 0, 0});
            engine::Transform& end = Point("End", {4, 0, 0});
            engine::GameObject& go = engine::GameObject::Create("ShuttleArrow");
            auto& a = go.AddComponent<Tutorial::ArrowTutorial>();
            a._target = target;
            a._startPoint = &start;
            a._endPoint = &end;
            a._timeMove = 1.0f;
            arrow = &a;
        }));
        world.Step(1);
    }
    float X() const { return arrow->transform().Position().x; }

    GameTest::GameWorld world;
    Ref<engine::GameObject> target;
    Ref<Tutorial::ArrowTutorial> arrow;
};

TEST_F(ArrowShuttle, ItShuttlesBetweenThePointsWhileTheTargetIsActive) {
    world.StepSeconds(1.0);
    EXPECT_NEAR(X(), 4.0f, kChainTol);
    world.StepSeconds(1.0);
    EXPECT_NEAR(X(), 0.0f, kChainTol);
    world.StepSeconds(0.5);
    EXPECT_NEAR(X(), 2.0f, 0.1f);
}

TEST_F(ArrowShuttle, AnInactiveTargetHidesTheArrowNextFrameAndStartsNoNewLeg) {
    world.StepSeconds(0.5);
    target->SetActive(false);
    world.Step(1);
    EXPECT_FALSE(arrow->gameObject().ActiveSelf());
    const float stoppedAt = X();
    world.StepSeconds(2.0);
    EXPECT_NEAR(X(), stoppedAt, 1e-4f);

    // Shown again with its target: it starts over with the leg to the end point.
    target->SetActive(true);
    arrow->gameObject().SetActive(true);
    world.Step(1);
    world.StepSeconds(1.0);
    EXPECT_NEAR(X(), 4.0f, kChainTol);
    world.StepSeconds(1.0);
    EXPECT_NEAR(X(), 0.0f, kChainTol) << "one shuttle, not two fighting";
}

TEST_F(ArrowShuttle, EnabledWithAnInactiveTargetItNeverMoves) {
    arrow->gameObject().SetActive(false);
    target->SetActive(false);
    arrow->transform().SetPosition({1, 0, 0});
    arrow->gameObject().SetActive(true);
    world.StepSeconds(1.0);
    EXPECT_FALSE(arrow->gameObject().ActiveSelf());
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
}

// ---- HandMovement, ButtonMovement, AnimateButton ----

TEST(HandMovement, MovesToAThenToBOneSecondEachAndRestartsTheLoopFromItsFirstStep) {
    GameTest::GameWorld world;
    Ref<UI::HandMovement> hand;
    ASSERT_TRUE(world.LoadLevel([&hand] {
        engine::Transform& a = Point("A", {2, 0, 0});
        engine::Transform& b = Point("B", {2, 4, 0});
        auto& h = engine::GameObject::Create("Hand").AddComponent<UI::HandMovement>();
        h.PointA = &a;
        h.PointB = &b;
        hand = &h;
    }));
    world.Step(1);
    world.StepSeconds(0.5);
    EXPECT_NEAR(hand->transform().Position().x, 1.0f, kChainTol) << "linear, from where it stood";
    world.StepSeconds(0.5);
    EXPECT_EQ(hand->transform().Position(), (Vector3{2, 0, 0}));
    world.StepSeconds(0.5);
    EXPECT_NEAR(hand->transform().Position().y, 2.0f, kChainTol);
    world.StepSeconds(0.45);
    EXPECT_NEAR(hand->transform().Position().y, 3.8f, kChainTol);
    // Each loop starts again from the first step's start: where the hand stood, then to A.
    world.StepSeconds(0.55);
    EXPECT_NEAR(hand->transform().Position().x, 1.0f, kChainTol);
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
    world.StepSeconds(0.3);
    EXPECT_NEAR(button->transform().LocalPosition().y, -80.0f, 0.5f);
    EXPECT_NEAR(button->transform().LocalPosition().x, 10.0f, 1e-4f);
    world.StepSeconds(2.0);
    EXPECT_NEAR(button->transform().LocalPosition().y, -80.0f, 1e-4f) << "the slide runs once";
    world.StepSeconds(0.05);
    EXPECT_GT(button->transform().LocalScale().x, 1.0f + 1e-3f) << "still pulsing";
}

struct PulseCase {
    const char* name;
    UI::AnimationState state;
    float scaleAtHalfSecond;
};

void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimateButtonTest : public ::testing::TestWithParam<PulseCase> {};

TEST_P(AnimateButtonTest, OnlyTheScaleStatePulses) {
    GameTest::GameWorld world;
    Ref<engine::GameObject> pulsing;
    const PulseCase c = GetParam();
    ASSERT_TRUE(world.LoadLevel([&pulsing, c] {
        engine::GameObject& target = engine::GameObject::Create("Target");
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
                             return std::string(info.param.name);
                         });

}  // namespace
