/*
 * Drives one slider through its setters and through simulated touches, and checks its value, its
 * change events and the rectangle of its fill. The fixture places the slider at a known spot on
 * screen and appends each notified value to a list, so a test can compare the whole history of
 * changes. Touches are queued first and take effect when a frame runs.
 */
#include "engine/ui/Slider.h"

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {
namespace {

class SliderTest : public UiTest {
protected:
    SliderTest() {
        UiFactory::CreateEventSystem();
        Canvas& canvas = UiFactory::CreateCanvas("Canvas");
        // 500x40 at 200..700 x 1000..1040.
        slider = &UiFactory::CreateSlider(canvas.transform(), "Progress",
                                          RectLayout::At({0, 0}, {200, 1000}, {500, 40}, {0, 0}),
                                          Color::FromHex("#1D2B3A"), Color::FromHex("#FFC83D"));
        slider->OnValueChanged().AddListener([this](float v) { changes.push_back(v); });
        Frame();
    }
    // The slider belongs to the scene; the fixture only points at it.
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValuesAreClampedToTheRangeAndChangesAreReportedOnce) {
    struct Case {
        float set, expected;
    };
    for (const Case c : {Case{0.25f, 0.25f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{1.0f, 1.0f}}) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.0f, 1.0f}));  // 1 again is no change

    // The value 1 lies below 10, so it moves to 10 and that is reported.
    slider->SetRange(10, 20);  // the value is clamped into the new range, and that is a change
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
    slider->SetValue(25);
    EXPECT_FLOAT_EQ(slider->Value(), 20.0f);
    slider->SetValue(15);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.5f);
    // The value becomes 12 but the list still ends at 15.
    slider->SetValueWithoutNotify(12);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.0f, 1.0f, 10.0f, 20.0f, 15.0f}));

    // Capture starts here, so the two lines counted below are one for the empty range and one for
    // NaN. Both calls leave the old range and value standing.
    LogCapture log;
    slider->SetRange(5, 5);
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->MinValue(), 10.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 12.0f);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SliderTest, TheFillFollowsTheValueInEveryDirection) {
    struct Case {
        Slider::Direction direction;
        Vector2 anchorMin, anchorMax;
    };
    // The reversed directions fill from the far end, so their near anchor is 1 - 0.3 = 0.7.
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {0, 0}, {0.3f, 1}},
        {Slider::Direction::RightToLeft, {0.7f, 0}, {1, 1}},
        {Slider::Direction::BottomToTop, {0, 0}, {1, 0.3f}},
        {Slider::Direction::TopToBottom, {0, 0.7f}, {1, 1}},
    };
    // Set once before the loop, so each SetDirection must lay the fill out again without a value
    // change.
    slider->SetValue(0.3f);
    RectTransform& fill = *slider->FillRect();
    for (const Case& c : cases) {
        slider->SetDirection(c.direction);
        EXPECT_EQ(fill.AnchorMin(), c.anchorMin);
        EXPECT_EQ(fill.AnchorMax(), c.anchorMax);
    }
    slider->SetDirection(Slider::Direction::LeftToRight);
    const auto corners = fill.WorldCorners();
    EXPECT_NEAR(corners[2].x, 200 + 0.3f * 500, 1e-3f);  // 30% of the bar is filled on screen
}

TEST_F(SliderTest, PressingAndDraggingSetsTheValueOnlyWhenInteractable) {
    // The middle of the bar, (450 - 200) / 500 = 0.5, so a slider that reacted would not stay at
    // 0.
    Tap({450, 1020});
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);  // a progress bar ignores the finger

    slider->SetInteractable(true);
    // The press has to hit a graphic that accepts raycasts, so the background is made one.
    slider->transform().Find("Background")->gameObject().GetComponent<Image>()->SetRaycastTarget(true);
    Down({450, 1020});
    Frame();
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
    Move({575, 1100});  // off the bar vertically still slides along it
    Frame();
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    // (900 - 200) / 500 = 1.4, which is clamped to 1.
    Move({900, 1100});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Up({900, 1100});
    Frame();
}

}  // namespace
}  // namespace engine::uitest
