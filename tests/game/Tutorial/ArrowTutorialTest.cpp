// The tutorial arrow that shuttles between two points while its target is shown.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/Tutorial/ArrowTutorial.h"
#include "tests/game/support/GameWorld.h"

namespace {

using engine::Ref;
using engine::Vector3;

// A chained leg starts on the frame after the one its predecessor ended in, so a shuttle of legs
// lags a frame per leg.
constexpr float kChainTol = 0.15f;

engine::Transform& Point(const std::string& name, Vector3 at) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.transform().SetPosition(at);
    return go.transform();
}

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

}  // namespace
