// The HUD widgets: the press surface and the win screen's ribbon.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "game/Levels/LevelManager.h"
#include "game/UI/LevelCompleted.h"
#include "game/UI/StartButton.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"

namespace {

using engine::Ref;
using engine::Vector3;

// ---- StartButton ----

class StartButtonTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use button
    // without checking it. The image is stretched over its canvas, which lets them press at one
    // fixed point without working out a layout.
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            engine::UiFactory::CreateEventSystem();
            engine::Canvas& canvas = GameTest::AddHudCanvas();
            engine::BuildScope scope;
            engine::Image& surface = engine::UiFactory::CreateImage(canvas.transform(), "StartSurface",
                                                                    engine::RectLayout::Stretch());
            button = &surface.gameObject().AddComponent<UI::StartButton>();
        }));
        world.Step(1);
    }

    // Down and up get a frame each: the event is queued first, BeginFrame follows, and the step
    // lets the event system act on it. Queuing both before one BeginFrame would no longer test a
    // press and a release as separate frames.
    void PressAndRelease() {
        engine::Input::QueuePointerDown(360, 640);
        engine::Input::BeginFrame();
        world.Step(1);
        engine::Input::QueuePointerUp();
        engine::Input::BeginFrame();
        world.Step(1);
    }

    // A component, so that it can live on an object in the scene and be the target of
    // engine::Bind.
    struct Counter : engine::Component {
        int calls = 0;
        void Hit() { ++calls; }
    };

    // Members are destroyed in reverse order, so the Ref below goes before the world that holds
    // its object.
    GameTest::GameWorld world;
    Ref<UI::StartButton> button;
};

// Passes on the absence of the word "exception" in the world's log; the log text is printed when
// that fails.
TEST_F(StartButtonTest, WithoutAListenerAPressDoesNothing) {
    PressAndRelease();
    EXPECT_FALSE(world.Log().Contains("exception")) << world.Log().Text();
}

// The same method of the same object is bound twice on purpose: two subscriptions must give two
// calls, so listeners are not merged.
TEST_F(StartButtonTest, APointerDownRaisesEveryListenerOnceAPress) {
    Counter* counter = nullptr;
    {
        // The inner braces end the build scope before listeners are added and frames run, which is
        // why counter is declared outside them.
        engine::BuildScope scope;
        counter = &engine::GameObject::Create("Counter").AddComponent<Counter>();
    }
    button->AddListener(engine::Bind(counter, &Counter::Hit));
    button->AddListener(engine::Bind(counter, &Counter::Hit));

    engine::Input::QueuePointerDown(360, 640);
    engine::Input::BeginFrame();
    world.Step(1);
    // Read between the down and the up: a button that fired on release would still show 0 here.
    EXPECT_EQ(counter->calls, 2) << "on the down itself, each subscription once";

    engine::Input::QueuePointerUp();
    engine::Input::BeginFrame();
    world.Step(1);
    EXPECT_EQ(counter->calls, 2) << "the release raises nothing";
}

// ---- LevelCompleted ----

TEST(LevelCompleted, TheRibbonSlidesToTheEndHeightInSixTenthsKeepingXAndZ) {
    GameTest::GameWorld world;
    Ref<engine::GameObject> ribbon;
    ASSERT_TRUE(world.LoadLevel([&ribbon] {
        engine::BuildScope scope;
        engine::GameObject& r = engine::GameObject::Create("Ribbon");
        r.transform().SetPosition({3, 0, 7});
        engine::GameObject& to = engine::GameObject::Create("RibbonEnd");
        // The end point differs from the ribbon in x and z as well, so a slide that copied the
        // whole position would fail the last check.
        to.transform().SetPosition({-50, 10, 99});
        auto& completed = engine::GameObject::Create("LevelCompleted").AddComponent<UI::LevelCompleted>();
        completed.LC_Ribbon = &r;
        completed._toPos = &to.transform();
        ribbon = &r;
    }));
    world.Step(1);
    // Half of 0.6 s covers half of the 10 units. At about 16.7 units a second, the tolerance of
    // 0.5 allows for 0.03 s of frame timing.
    world.StepSeconds(0.3);
    EXPECT_NEAR(ribbon->transform().Position().y, 5.0f, 0.5f) << "linear: halfway at half time";
    // The total is now 0.7 s, past the end of the slide, so the position can be compared exactly.
    world.StepSeconds(0.4);
    EXPECT_EQ(ribbon->transform().Position(), (Vector3{3, 10, 7}));
}

}  // namespace
