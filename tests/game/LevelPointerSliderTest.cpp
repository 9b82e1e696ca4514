// The win screen's level pointer, stepped once per level of the current run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "game/LevelPointerSlider.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"

namespace {

using engine::Ref;

// Builds a LevelPointerSlider by hand on a HUD canvas, then checks how its steps move the bar and
// repaint the markers, and that a second instance goes away. BuildPointer runs inside LoadLevel's
// callback, fills in the component's fields and returns Refs to what it made. Step then invokes
// the method by name and runs two frames before the assertions read the result. Holding Refs
// instead of raw pointers lets a test see that an object is gone.
struct PointerScene {
    Ref<LevelPointerSlider> pointer;
    Ref<engine::Slider> slider;
    std::vector<Ref<engine::Image>> markers;
};

PointerScene BuildPointer(int pointsCount, int markers) {
    PointerScene s;
    engine::Canvas& canvas = GameTest::AddHudCanvas();
    engine::BuildScope scope;
    s.slider = &engine::UiFactory::CreateSlider(canvas.transform(), "Pointer",
                                                engine::RectLayout::Centered({600, 40}),
                                                engine::Color::Black(), engine::Color::White());
    auto& pointer =
        engine::GameObject::Create("LevelPointer", &canvas.transform()).AddComponent<LevelPointerSlider>();
    pointer._slider = s.slider;
    pointer._pointsCount = pointsCount;
    pointer._doneStepSprite = engine::Sprite::Named("done");
    for (int i = 0; i < markers; ++i) {
        engine::Image& marker = engine::UiFactory::CreateImage(
            canvas.transform(), "Marker " + std::to_string(i), engine::RectLayout::Centered({40, 40}));
        pointer._imagePoints.emplace_back(&marker);
        s.markers.emplace_back(&marker);
    }
    s.pointer = &pointer;
    return s;
}

void Step(GameTest::GameWorld& world, LevelPointerSlider& pointer) {
    pointer.Invoke("Step", 0.0f);  // as a scene binding reaches it
    world.Step(2);
}

TEST(LevelPointerSlider, EachStepMovesTheBarByOneOverPointsPlusOneAndMarksItsMarker) {
    GameTest::GameWorld world;
    PointerScene s;
    ASSERT_TRUE(world.LoadLevel([&s] { s = BuildPointer(2, 2); }));
    world.Step(1);
    // Two points give 2 + 1 = 3 steps, so the bar should stop at 1/3, 2/3 and 3/3.
    EXPECT_EQ(s.pointer->Steps(), 3);
    EXPECT_EQ(s.pointer->CurrentStep(), 0);
    // Kept so that the first step can be shown to leave the second marker as it was.
    const engine::Sprite before = s.markers[1]->GetSprite();

    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(s.markers[0]->GetSprite(), engine::Sprite::Named("done"));
    EXPECT_EQ(s.markers[1]->GetSprite(), before);
    EXPECT_EQ(s.pointer->CurrentStep(), 1);

    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(s.markers[1]->GetSprite(), engine::Sprite::Named("done"));

    // The last step has no marker of its own: only the bar moves, and it is full.
    world.Log().Clear();
    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f, 1e-6f);
    EXPECT_EQ(s.pointer->CurrentStep(), 3);
    // A fourth step on a three-step bar: the counter still goes up to 4 while the value stays at
    // 1.
    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f, 1e-6f) << "the bar stays clamped at full";
    EXPECT_EQ(s.pointer->CurrentStep(), 4);
    // Steps three and four lie beyond the two markers and must pass without a log line about one.
    EXPECT_FALSE(world.Log().Contains("marker")) << world.Log().Text();
}

TEST(LevelPointerSlider, ASecondPointerDestroysItself) {
    GameTest::GameWorld world;
    PointerScene first;
    PointerScene second;
    ASSERT_TRUE(world.LoadLevel([&] {
        first = BuildPointer(1, 1);
        second = BuildPointer(1, 1);
    }));
    world.Step(1);
    EXPECT_EQ(LevelPointerSlider::Instance.Get(), first.pointer.Get());
    // The Ref reads empty once its component is destroyed, while Instance still holds the pointer
    // built first.
    EXPECT_FALSE(second.pointer);
}

}  // namespace
