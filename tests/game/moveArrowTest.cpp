// The bobbing arrow over level 1's first enemy, until the first touch.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "game/moveArrow.h"
#include "tests/game/support/GameWorld.h"

namespace {

using engine::Ref;

// Allowed error in units, small beside the 1.25 units one leg covers.
constexpr float kTol = 0.03f;

class MoveArrow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            engine::GameObject& go = engine::GameObject::Create("Arrow");
            go.transform().SetPosition({0, 2, 0});
            arrow = &go.AddComponent<moveArrow>();
        }));
        // Both tests begin one frame into the level, so the arrow's first leg is already under way
        // at their first expectation.
        world.Step(1);
    }

    GameTest::GameWorld world;
    Ref<moveArrow> arrow;
};

TEST_F(MoveArrow, TheFirstLegGoesUpThenItBobsOneAndAQuarterUnitsASecondALeg) {
    EXPECT_EQ(arrow->direction, 1) << "the stored -1 is negated before the first leg";
    // From y = 2, one second at 1.25 units a second ends at 3.25, the next leg returns to 2, and
    // half of the third reaches 2 + 0.625 = 2.625.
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
    // Taken while the arrow still exists, because afterwards its object could not be reached
    // through it.
    Ref<engine::GameObject> object = &arrow->gameObject();
    engine::Input::QueuePointerDown(100, 100);
    engine::Input::BeginFrame();
    world.Step(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(arrow);
    world.StepSeconds(1.0);  // its tween went with it
}

}  // namespace
