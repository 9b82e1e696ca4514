/*
 * Feeds synthetic pointer input to an EventSystem and checks which object hears the press, drag,
 * release and click. The fixture builds one shared screen whose recorders append "name:event"
 * strings to a single log; a test queues input with Down, Move and Up, runs Frame to have it
 * routed, then compares what Take returns. Order matters throughout: creation order decides which
 * sibling is on top, and queued input has no effect until a frame runs. The tests outside the
 * fixture build their own Engine, because they depend on which component exists first or on scenes
 * being loaded again.
 */
#include "engine/ui/EventSystem.h"

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {
namespace {

using Log_ = std::vector<std::string>;

// Screen layout (1080x1920, scale 1), each a 200x200 image unless said:
//   back  300..500 x 300..500      front 400..600 x 400..600 (a later sibling, overlapping)
//   parent 100..300 x 1000..1200 with a handler-less "icon" child over its middle and a "badge"
//          child with its own handler over its top-right quarter
//   under 700..900 x 300..500 covered by "blocker", an image with no handler
//   seen  700..900 x 1000..1200 covered by "ghost", an image that is no raycast target
class EventSystemTest : public UiTest {
protected:
    // Creation order is part of the setup: "front" must follow "back", and "blocker" must follow
    // "under", or the stacking the tests rely on turns round. Box attaches a recorder, while a
    // direct CreateImage call does not, which is how icon, blocker and ghost end up without a
    // handler.
    EventSystemTest() {
        events = &UiFactory::CreateEventSystem();
        canvas = &UiFactory::CreateCanvas("Main");
        back = &Box(canvas->transform(), "back", {300, 300});
        front = &Box(canvas->transform(), "front", {400, 400});
        parent = &Box(canvas->transform(), "parent", {100, 1000});
        // Centred in the 200x200 parent, it covers 150..250 x 1050..1150 on screen, so a tap at
        // (170, 1070) hits the icon first and must bubble up.
        icon = &UiFactory::CreateImage(parent->transform(), "icon", RectLayout::Centered({100, 100}));
        // The position is relative to the parent: 100 + 100 and 1000 + 100 give 200..300 x
        // 1100..1200 on screen.
        badge = &Box(parent->transform(), "badge", {100, 100}, {100, 100});
        Box(canvas->transform(), "under", {700, 300});
        blocker = &UiFactory::CreateImage(canvas->transform(), "blocker", At({700, 300}));
        Box(canvas->transform(), "seen", {700, 1000});
        ghost = &UiFactory::CreateImage(canvas->transform(), "ghost", At({700, 1000}));
        ghost->SetRaycastTarget(false);
        Frame();  // Start everything
    }

    // Anchor and pivot are both the bottom-left corner, so the position is where the rect's own
    // bottom-left corner lands in its parent. For a direct child of the canvas at scale 1 that
    // equals screen pixels.
    static RectLayout At(Vector2 bottomLeft, Vector2 size = {200, 200}) {
        return RectLayout::At({0, 0}, bottomLeft, size, {0, 0});
    }
    // Makes an image with a recorder that writes to the shared log under the object's own name, so
    // one log shows the order of events across objects.
    Image& Box(Transform& under, const std::string& name, Vector2 bottomLeft, Vector2 size = {200, 200}) {
        Image& image = UiFactory::CreateImage(under, name, At(bottomLeft, size));
        image.gameObject().AddComponent<PointerRecorder>(log, name);
        return image;
    }
    /// The log lines written since the last call.
    Log_ Take() {
        // Swapping with an empty vector also clears the log, so each expectation sees just the
        // events since the previous Take.
        Log_ out;
        out.swap(log);
        return out;
    }

    Log_ log;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
    Image* back = nullptr;
    Image* front = nullptr;
    Image* parent = nullptr;
    Image* icon = nullptr;
    Image* badge = nullptr;
    Image* blocker = nullptr;
    Image* ghost = nullptr;
};

TEST_F(EventSystemTest, LaterSiblingsAndChildrenAreOnTopAndEventsBubbleToTheNearestHandler) {
    Tap({450, 450});  // both back and front are here
    EXPECT_EQ(Take(), (Log_{"front:down", "front:up", "front:click"}));
    Tap({350, 350});
    EXPECT_EQ(Take(), (Log_{"back:down", "back:up", "back:click"}));
    Tap({170, 1070});  // the icon has no handler: its parent takes the press
    EXPECT_EQ(Take(), (Log_{"parent:down", "parent:up", "parent:click"}));
    Tap({280, 1180});  // the badge handles its own
    EXPECT_EQ(Take(), (Log_{"badge:down", "badge:up", "badge:click"}));
}

TEST_F(EventSystemTest, BlockersTakeThePressAndNonTargetsLetItThrough) {
    // Down and Up are split over two frames so that the queries below run while the press is still
    // held.
    Down({800, 400});
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    EXPECT_TRUE(events->PressStartedOnUI());
    EXPECT_EQ(EventSystem::Raycast({800, 400}).object, &blocker->gameObject());
    Up({800, 400});
    Frame();
    EXPECT_TRUE(Take().empty());  // "under" never hears of it

    Tap({800, 1100});
    EXPECT_EQ(Take(), (Log_{"seen:down", "seen:up", "seen:click"}));

    // With "front" inactive, the point both images share falls through to "back".
    front->gameObject().SetActive(false);
    Tap({450, 450});
    EXPECT_EQ(Take(), (Log_{"back:down", "back:up", "back:click"}));

    back->SetEnabled(false);  // a disabled image is neither drawn nor hit
    Tap({350, 350});
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    EXPECT_FALSE(events->PressStartedOnUI());

    // A disabled handler does not handle, but its image still blocks.
    front->gameObject().SetActive(true);
    // Only the recorder is switched off; the image stays a raycast target. "back" is enabled again
    // before the tap, so an empty log shows that "front" stopped the press, not that nothing was
    // left beneath it.
    front->GetComponent<PointerRecorder>()->SetEnabled(false);
    back->SetEnabled(true);
    Tap({450, 450});
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventSystemTest, CanvasesStackBySortOrderAndOverlaysSitAboveCameraCanvases) {
    Canvas& top = UiFactory::CreateCanvas("Top", 1);
    Box(top.transform(), "top", {400, 400});
    GameObject& eye = GameObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    // The sort order of 100 is far above the overlays' on purpose: it must not lift a camera
    // canvas over them.
    Canvas& world = UiFactory::CreateCanvas("World", 100);
    world.SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    world.SetWorldCamera(&camera);
    world.SetPlaneDistance(5);
    Box(world.transform(), "world", {0, 0}, {1080, 1920});
    Frame();

    Tap({450, 450});
    EXPECT_EQ(Take(), (Log_{"top:down", "top:up", "top:click"}));
    // Moves "top" beneath the main canvas, so the same tap now reaches "front".
    top.SetSortOrder(-1);
    Tap({450, 450});
    EXPECT_EQ(Take(), (Log_{"front:down", "front:up", "front:click"}));
    Tap({50, 1800});  // nothing of the overlays there: the camera canvas behind takes it
    EXPECT_EQ(Take(), (Log_{"world:down", "world:up", "world:click"}));
    EXPECT_EQ(EventSystem::Raycast({50, 1800}).camera, &camera);
}

TEST_F(EventSystemTest, ThePressOwnerKeepsThePressAndClicksOnlyWhenReleasedOverIt) {
    // The drag carries the movement since the previous position: 1000 - 450 = 550 and 1800 - 450 =
    // 1350. It still goes to "front" although the pointer has left it, and the release over empty
    // screen gives an up without a click.
    Down({450, 450});
    Frame();
    EXPECT_EQ(events->PressedObject(), &front->gameObject());
    Move({1000, 1800});
    Frame();
    Up({1000, 1800});
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down", "front:drag(550,1350)", "front:up"}));
    // A copy of the last recorded event, which is the up because no click followed. It keeps the
    // press position and owner even though nothing lies under the pointer any more.
    const PointerEventData up = front->GetComponent<PointerRecorder>()->last;
    EXPECT_EQ(up.pressPosition, Vector2(450, 450));
    EXPECT_EQ(up.position, Vector2(1000, 1800));
    EXPECT_EQ(up.pointerPress, &front->gameObject());
    EXPECT_EQ(up.pointerCurrentRaycast, nullptr);

    // Out and back in again before the release: a click.
    Down({450, 450});
    Frame();
    Move({1000, 1800});
    Frame();
    Move({460, 440});
    Frame();
    Up({460, 440});
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down", "front:drag(550,1350)", "front:drag(-540,-1360)", "front:up",
                            "front:click"}));

    // Down on one, up on another: the first gets its up, nobody a click.
    Down({550, 550});
    Frame();
    Move({350, 350});
    Frame();
    Up({350, 350});
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down", "front:drag(-200,-200)", "front:up"}));
}

TEST_F(EventSystemTest, AQuickTapInOneFrameIsDownUpAndClick) {
    // Both events are queued before a single frame, so neither may be lost or merged with the
    // other.
    Down({450, 450});
    Up({450, 450});
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down", "front:up", "front:click"}));
}

TEST_F(EventSystemTest, DragsGoToTheNearestDragHandlerWhileTheButtonKeepsItsClick) {
    // The panel spans 400..800 x 1400..1700, which puts the button at 500..700 x 1500..1600. The
    // press at (600, 1550) therefore lands on the button, and the panel can only get the drags by
    // bubbling.
    RectTransform& panelRect =
        UiFactory::CreateRect(canvas->transform(), "panel", At({400, 1400}, {400, 300}));
    panelRect.gameObject().AddComponent<DragOnly>(log);
    Button& button =
        UiFactory::CreateButton(panelRect.transform(), "button", RectLayout::Centered({200, 100}),
                                Sprite::RoundedRectangle(20), Color::FromHex("#FFC83D"), "Go");
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    Frame();

    Down({600, 1550});
    Frame();
    Move({610, 1550});
    Frame();
    Move({615, 1547});
    Frame();
    // Still inside the button, so the click survives although the panel has received drags in the
    // meantime.
    Up({615, 1547});
    Frame();
    EXPECT_EQ(Take(), (Log_{"panel:drag(10,0)", "panel:drag(5,-3)"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AnOwnerDeactivatedOrAnInputResetMidPressIsHandledSoundly) {
    Down({450, 450});
    Frame();
    // Deactivated between down and up, so the owner disappears while its press is open. It is
    // reactivated afterwards to be hit by the second press.
    front->gameObject().SetActive(false);
    Up({450, 450});
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down"}));  // nothing reaches an inactive object
    front->gameObject().SetActive(true);

    Down({450, 450});
    Frame();
    // The button is simply no longer held on the next frame. The owner still gets an up so that it
    // can leave its pressed state, but no click, and the press is closed.
    Input::Reset();  // the release is never seen
    Frame();
    EXPECT_EQ(Take(), (Log_{"front:down", "front:up"}));
    EXPECT_FALSE(events->IsPressActive());
}

// A game component made before the EventSystem, as a survivor of an earlier scene would be.
class TapReader : public Component {
public:
    // Adds one entry per press, taken in the very frame the button goes down, so the answer must
    // already be right for that frame's pointer position.
    void Update() override {
        if (Input::GetMouseButtonDown(0)) overUi.push_back(EventSystem::IsPointerOverUI());
    }
    std::vector<bool> overUi;
};

TEST(EventSystemOrder, IsPointerOverUIIsRightEvenForUpdatesThatRunFirst) {
    // Input and Screen are static and outlive the engine, so they are set here and put back after
    // the inner scope has destroyed it.
    Input::Reset();
    Screen::SetSize(1080, 1920);
    {
        Engine engine;
        TapReader& reader = GameObject::Create("Game").AddComponent<TapReader>();
        UiFactory::CreateEventSystem();
        Canvas& canvas = UiFactory::CreateCanvas("Canvas");
        UiFactory::CreateImage(canvas.transform(), "Panel",
                               RectLayout::At({0, 0}, {0, 0}, {200, 200}, {0, 0}));
        for (Vector2 p : {Vector2(100, 100), Vector2(500, 500)}) {
            // Queued positions count y from the top while the layout counts from the bottom: y 100
            // becomes 1820.
            Input::QueuePointerDown(p.x, 1920 - p.y);
            Input::QueuePointerUp(p.x, 1920 - p.y);
            Input::BeginFrame();
            engine.Tick(1.0 / 60);
        }
        EXPECT_EQ(reader.overUi, (std::vector<bool>{true, false}));
    }
    Input::Reset();
    Screen::SetSize(720, 1280);
}

class PressReader : public Component {
public:
    // Asks about the press rather than the pointer: an image that lets presses through does not
    // count as interface here.
    void Update() override {
        if (Input::GetMouseButtonDown(0)) onInterface.push_back(EventSystem::IsPressOnInterface());
    }
    std::vector<bool> onInterface;
};

TEST(EventSystemOrder, APressOnTheInterfaceIsToldApartFromOneOnAPadThatLetsItThrough) {
    Input::Reset();
    Screen::SetSize(1080, 1920);
    {
        Engine engine;
        // One reader updates before the EventSystem routes the frame, one after.
        PressReader& early = GameObject::Create("Early").AddComponent<PressReader>();
        UiFactory::CreateEventSystem();
        PressReader& late = GameObject::Create("Late").AddComponent<PressReader>();
        Canvas& canvas = UiFactory::CreateCanvas("Canvas");
        // Covers the whole canvas but is created before the panel, so the panel lies on top at
        // (100, 100) and the pad alone is hit at (500, 500).
        Image& pad = UiFactory::CreateImage(canvas.transform(), "Pad", RectLayout::Stretch());
        pad.SetLetsPressThrough(true);
        std::vector<std::string> padLog;
        pad.gameObject().AddComponent<PointerRecorder>(padLog, "pad");
        UiFactory::CreateImage(canvas.transform(), "Panel",
                               RectLayout::At({0, 0}, {0, 0}, {200, 200}, {0, 0}));
        for (Vector2 p : {Vector2(100, 100), Vector2(500, 500)}) {
            Input::QueuePointerDown(p.x, 1920 - p.y);
            Input::QueuePointerUp(p.x, 1920 - p.y);
            Input::BeginFrame();
            engine.Tick(1.0 / 60);
        }
        EXPECT_EQ(early.onInterface, (std::vector<bool>{true, false}));
        EXPECT_EQ(late.onInterface, (std::vector<bool>{true, false}));
        // The pad still handles the press it lets through.
        EXPECT_EQ(padLog, (std::vector<std::string>{"pad:down", "pad:up", "pad:click"}));
    }
    Input::Reset();
    Screen::SetSize(720, 1280);
}

TEST(EventSystemReload, TheFactoryEventSystemSurvivesReloadsAndIsNeverDoubled) {
    Engine engine;
    // Runs on every load, so the second load asks the factory for an EventSystem while the first
    // still lives and must get that one back. The canvas does not survive and is rebuilt, hence
    // one of each.
    engine.RegisterScene("Level", [] {
        UiFactory::CreateEventSystem();
        UiFactory::CreateCanvas("Canvas");
    });
    engine.LoadSceneNow("Level");
    EventSystem* first = EventSystem::Current();
    engine.LoadSceneNow("Level");
    EXPECT_EQ(EventSystem::Current(), first);
    EXPECT_EQ(engine.FindObjectsOfType<EventSystem>().size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<Canvas>().size(), 1u);
}

TEST_F(EventSystemTest, ASecondEventSystemStaysIdleAndSaysSo) {
    LogCapture capture;
    // Added directly, bypassing the factory, which would have returned the existing one. The
    // capture has to exist before this to catch the message.
    GameObject::Create("Extra").AddComponent<EventSystem>();
    EXPECT_EQ(&UiFactory::CreateEventSystem(), events);
    Frame();
    Tap({450, 450});
    EXPECT_EQ(Take(), (Log_{"front:down", "front:up", "front:click"}));  // delivered once
    EXPECT_EQ(capture.Count("another EventSystem routes the pointer"), 1);
}

}  // namespace
}  // namespace engine::uitest
