/*
 * Drives one button with simulated pointer input and checks its click listeners, its tint and how
 * it blocks the pointer. The fixture builds an event system, a canvas, the button and a counting
 * listener, then runs one frame before the test body starts. Tests read the effect of Tap straight
 * away, but step a frame after Down, Move and Up before checking.
 */
#include "engine/ui/Button.h"

#include "UiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace engine::uitest {
namespace {

class ClickCounter : public Component {
public:
    void OnClicked() { ++clicks; }
    int clicks = 0;
};

class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        UiFactory::CreateEventSystem();
        Canvas& canvas = UiFactory::CreateCanvas("Canvas");
        // 300x150 at 400..700 x 400..550.
        button = &UiFactory::CreateButton(canvas.transform(), "Next",
                                          RectLayout::At({0, 0}, {400, 400}, {300, 150}, {0, 0}),
                                          Sprite::RoundedRectangle(24), Color::FromHex("#FFC83D"), "Next");
        image = button->GetComponent<Image>();
        counter = &GameObject::Create("Listener").AddComponent<ClickCounter>();
        Frame();
    }
    Button* button = nullptr;
    Image* image = nullptr;
    ClickCounter* counter = nullptr;
};

TEST_F(ButtonTest, AListenerAddedTwiceRunsTwiceAndRemovingOnceLeavesOne) {
    button->OnClick().AddListener(counter, &ClickCounter::OnClicked);
    button->OnClick().AddListener(counter, &ClickCounter::OnClicked);
    Tap({500, 450});
    EXPECT_EQ(counter->clicks, 2);

    button->OnClick().RemoveListener(counter, &ClickCounter::OnClicked);
    Tap({500, 450});
    // The counter is not reset between taps: 2 from the first, plus 1 from the registration that
    // is left.
    EXPECT_EQ(counter->clicks, 3);
    EXPECT_EQ(button->OnClick().ListenerCount(), 1);

    // A listener whose component is gone is dropped, not called.
    Object::Destroy(counter);
    Frame();
    Tap({500, 450});
    // Checked through the listener count, since the counter has been destroyed and can't be read
    // here.
    EXPECT_EQ(button->OnClick().ListenerCount(), 0);
}

TEST_F(ButtonTest, ButtonsWorkWhileTheGameIsPaused) {
    button->OnClick().AddListener(counter, &ClickCounter::OnClicked);
    Time::SetTimeScale(0.0f);  // a pause menu stops game time, not the UI
    Tap({500, 450});
    EXPECT_EQ(counter->clicks, 1);
    // The scale is set through a static call, not on a fixture object, so it is put back; a failed
    // EXPECT doesn't end the test early.
    Time::SetTimeScale(1.0f);
}

TEST_F(ButtonTest, AButtonThatIsNotInteractableTakesNoClicksButStillBlocks) {
    button->OnClick().AddListener(counter, &ClickCounter::OnClicked);
    button->SetInteractable(false);
    Tap({500, 450});
    // Press() needs no pointer, so the zero below covers both routes to a click.
    button->Press();
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(image->Tint(), button->GetTints().disabled);
    Down({500, 450});
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    Up({500, 450});
    Frame();

    button->SetInteractable(true);
    button->Press();  // from code
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(image->Tint(), Color::White());
}

TEST_F(ButtonTest, PressFeedbackTintsWhileHeldOverItOnly) {
    const Color pressed = button->GetTints().pressed;
    Down({500, 450});
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->Tint(), pressed);
    // The tint multiplies the image's own colour, which is why white means no tint.
    EXPECT_EQ(image->DrawColor(), Color::FromHex("#FFC83D") * pressed);

    Move({900, 900});  // slid off: back to normal while still held
    Frame();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(image->Tint(), Color::White());

    // Back inside without a new Down: the press is still held, so the pressed tint returns.
    Move({520, 460});
    Frame();
    EXPECT_EQ(image->Tint(), pressed);
    Up({520, 460});
    Frame();
    EXPECT_EQ(image->Tint(), Color::White());
}

}  // namespace
}  // namespace engine::uitest
