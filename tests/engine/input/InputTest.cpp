/*
 * Queues pointer, key and quit events on the static Input and checks what it reports frame by
 * frame. Queued events wait for BeginFrame, which applies them in order; down, up and touch phases
 * then describe that one frame, while held state, position and quit carry over. The state is
 * shared by the whole process, so the fixture resets it around each test, and the capture test at
 * the end, which has no fixture, does so itself.
 */
#include "engine/input/Input.h"

#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        // Events give y down from the top and Input reports y up, so the expected positions below
        // depend on this height of 1280.
        Screen::SetSize(720, 1280);
    }
    void TearDown() override { Input::Reset(); }

    // Compares the mouse view and the touch view of the same pointer. A touch still counts as 1 in
    // the frame it ends, so touches can be 1 while held is false.
    static void ExpectPointer(bool down, bool held, bool up, int touches) {
        EXPECT_EQ(Input::GetMouseButtonDown(0), down);
        EXPECT_EQ(Input::GetMouseButton(0), held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), up);
        EXPECT_EQ(Input::TouchCount(), touches);
    }
};

TEST_F(InputTest, APressGoesDownIsHeldMovesAndComesUpOverFrames) {
    Input::QueuePointerDown(360, 900);
    ExpectPointer(false, false, false, 0);  // nothing applies before the frame begins

    Input::BeginFrame();
    ExpectPointer(true, true, false, 1);
    EXPECT_EQ(Input::MousePosition(), Vector2(360, 380));  // y up: 1280 - 900
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The pointer jumped here from its reset position, but a new press starts its own touch and
    // carries no movement.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::Zero());

    Input::BeginFrame();
    ExpectPointer(false, true, false, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::QueuePointerMove(370, 890);
    Input::QueuePointerMove(380, 880);
    Input::BeginFrame();
    ExpectPointer(false, true, false, 1);
    const Touch moved = Input::GetTouch(0);
    EXPECT_EQ(moved.phase, TouchPhase::Moved);
    EXPECT_EQ(moved.position, Vector2(380, 400));
    // From (360, 380) to (380, 400). The stop at (370, 390) between them is never visible to the
    // game.
    EXPECT_EQ(moved.deltaPosition, Vector2(20, 20));  // both moves of the frame

    Input::QueuePointerUp();
    Input::BeginFrame();
    ExpectPointer(false, false, true, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::MousePosition(), Vector2(380, 400));  // an up without position stays put

    Input::BeginFrame();
    ExpectPointer(false, false, false, 0);
    EXPECT_EQ(Input::MousePosition(), Vector2(380, 400));
}

TEST_F(InputTest, DownAndUpInOneFrameShowBothAndEndReleased) {
    Input::QueuePointerDown(100, 200);
    Input::QueuePointerUp(110, 210);
    Input::BeginFrame();
    // Both edges show, but held reports the state after the last event, which is released.
    ExpectPointer(true, false, true, 1);
    const Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.phase, TouchPhase::Ended);
    EXPECT_EQ(touch.position, Vector2(110, 1070));
    // In flipped coordinates y went from 1280 - 200 = 1080 to 1070, hence the negative value.
    EXPECT_EQ(touch.deltaPosition, Vector2(10, -10));  // from where it began

    Input::BeginFrame();
    ExpectPointer(false, false, false, 0);

    // An up then a down in one frame: a new press that stays held.
    Input::QueuePointerDown(1, 1);
    Input::BeginFrame();
    Input::QueuePointerUp();
    Input::QueuePointerDown(5, 5);
    Input::BeginFrame();
    // The same two edge flags as a quick tap, but held is true since the down came last. Code that
    // treats down and up together as a tap must check held as well.
    ExpectPointer(true, true, true, 1);
}

TEST_F(InputTest, PositionsFlipWithTheScreenHeightWhenApplied) {
    Screen::SetSize(100, 200);
    Input::QueuePointerMove(10, 0);  // hovering: position only
    Input::BeginFrame();
    // The flip is height minus y, with no extra 1, so y = 0 maps to 200 and y = 200 maps to 0.
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 200));
    ExpectPointer(false, false, false, 0);

    Input::QueuePointerDown(10, 200);
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 0));
}

TEST_F(InputTest, OnlyThePrimaryButtonExists) {
    Input::QueuePointerDown(1, 1);
    Input::BeginFrame();
    // Other button numbers, negative ones included, simply read as not pressed.
    for (int button : {1, 2, -1}) {
        EXPECT_FALSE(Input::GetMouseButtonDown(button));
        EXPECT_FALSE(Input::GetMouseButton(button));
        EXPECT_FALSE(Input::GetMouseButtonUp(button));
    }
    // Created after the button queries, so the single line counted comes from asking for a touch
    // index that does not exist.
    LogCapture log;
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(InputTest, KeysGoDownAreHeldAndComeUp) {
    Input::QueueKeyDown(KeyCode::A);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));

    Input::QueueKeyDown(KeyCode::A);  // a repeat while held is not a new press
    Input::BeginFrame();
    // The key was already held, so the repeat sets no new edge.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));

    Input::QueueKeyUp(KeyCode::A);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));

    // A press (down and up in one frame), as a script's "key" line gives it.
    Input::Queue({.type = InputEventType::KeyPress, .key = KeyCode::F3});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3));
    EXPECT_FALSE(Input::GetKey(KeyCode::F3));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F3));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::F3));

    // None stands for no key, so queueing it must not leave anything held.
    Input::QueueKeyDown(KeyCode::None);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputTest, QuitStaysRequestedUntilReset) {
    Input::QueueQuit();
    EXPECT_FALSE(Input::QuitRequested());
    Input::BeginFrame();
    EXPECT_TRUE(Input::QuitRequested());
    Input::BeginFrame();
    // Unlike a button edge, the request survives further frames, so a loop that checks it late
    // still sees it.
    EXPECT_TRUE(Input::QuitRequested());
    Input::Reset();
    EXPECT_FALSE(Input::QuitRequested());
}

TEST_F(InputTest, ResetDropsQueuedEventsAndState) {
    Input::QueuePointerDown(1, 1);
    Input::QueueKeyDown(KeyCode::Space);
    Input::BeginFrame();
    // Left in the queue on purpose: if Reset cleared the state but not the queue, the next
    // BeginFrame would still apply this event.
    Input::QueuePointerUp();
    Input::Reset();
    Input::BeginFrame();
    ExpectPointer(false, false, false, 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(Input::MousePosition(), Vector2::Zero());
}

TEST_F(InputTest, NonFinitePositionsAreDroppedWithALogLine) {
    LogCapture log;
    Input::QueuePointerDown(std::numeric_limits<float>::quiet_NaN(), 3);
    Input::QueuePointerMove(1, std::numeric_limits<float>::infinity());
    Input::BeginFrame();
    // The whole press is discarded, not just its position; one bad coordinate is enough.
    ExpectPointer(false, false, false, 0);
    EXPECT_EQ(log.Count("dropped"), 2) << log.Text();
}

}  // namespace
}  // namespace engine

TEST(InputCapture, APressThatBeganUnderAnOverlayStaysHiddenUntilReleased) {
    engine::Input::Reset();
    engine::Input::SetPointerCaptured(true);
    engine::Input::QueuePointerDown(100, 100);
    engine::Input::BeginFrame();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    // The raw query still sees the finger while the game-facing ones do not.
    EXPECT_TRUE(engine::Input::RawPointerDown());
    engine::Input::SetPointerCaptured(false);  // the ad closes while the finger is still down
    engine::Input::BeginFrame();
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    engine::Input::QueuePointerUp();
    engine::Input::BeginFrame();
    // The release is hidden along with the press, so the game never gets an up without the down
    // before it.
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    // An ordinary release frame would still count one touch; a hidden one counts none.
    EXPECT_EQ(engine::Input::TouchCount(), 0);
    engine::Input::QueuePointerDown(100, 100);  // the next tap is the game's again
    engine::Input::BeginFrame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    engine::Input::Reset();
}
