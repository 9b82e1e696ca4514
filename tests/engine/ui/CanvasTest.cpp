/*
 * Checks how a canvas turns a screen or camera viewport into its own units, and which canvases are
 * listed for drawing and in what order. The tests build canvases through UiFactory, change the
 * screen size, scaler settings or camera, then read back the scale factor, size and screen
 * corners. Screen size is shared state that a canvas reads when queried, so it has to be set
 * before the values that depend on it are checked.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {
namespace {

class CanvasTest : public UiTest {};

// With an even match the scale is the geometric mean of the width and height ratios to the
// 1080x1920 reference. For 1920x1080 that is sqrt(1.7778 * 0.5625) = 1, where a plain average
// would give about 1.17.
TEST_F(CanvasTest, ScaleFactorMatchesWidthAndHeightHalfEachInLogSpace) {
    struct Case {
        int w, h;
        float scale;
    };
    const Case cases[] = {
        {1080, 1920, 1.0f},         // the reference itself
        {720, 1280, 2.0f / 3.0f},   // the default window: same shape, smaller
        {1440, 2560, 4.0f / 3.0f},  // same shape, larger
        {1920, 1080, 1.0f},         // landscape: twice as wide... as tall is short, in log terms
        {1080, 1080, 0.75f},        // sqrt(1 * 0.5625)
        {540, 1920, std::sqrt(0.5f)},
    };
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
        // Size is in canvas units, pixels divided by scale: 720 / (2/3) gives back 1080.
        EXPECT_NEAR(canvas.Size().x, float(c.w) / c.scale, 1e-2f);
        EXPECT_NEAR(canvas.Size().y, float(c.h) / c.scale, 1e-2f);
    }
    // Matching one side only.
    EXPECT_NEAR(Canvas::ComputeScaleFactor({540, 1920}, {1080, 1920}, 0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(Canvas::ComputeScaleFactor({540, 1920}, {1080, 1920}, 1.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor({0, 1920}, {1080, 1920}, 0.5f), 1.0f);  // degenerate input

    // The screen is still 540x1920 from the last case, which would scale to about 0.707; constant
    // mode ignores it.
    canvas.SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
    canvas.SetConstantScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
}

TEST_F(CanvasTest, BadScalerSettingsAreRefusedOrClampedWithALogLine) {
    LogCapture log;
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    // One zero side is enough to refuse the whole resolution, leaving the default in place.
    canvas.SetReferenceResolution({0, 1920});
    canvas.SetConstantScaleFactor(-1.0f);
    canvas.SetPlaneDistance(std::nanf(""));
    canvas.SetMatchWidthOrHeight(3.0f);
    EXPECT_EQ(canvas.ReferenceResolution(), Canvas::kDefaultReferenceResolution);
    EXPECT_FLOAT_EQ(canvas.ConstantScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.PlaneDistance(), 100.0f);
    EXPECT_FLOAT_EQ(canvas.MatchWidthOrHeight(), 1.0f);
    // Each of the four bad calls logs exactly one line naming the canvas, the clamped one
    // included.
    EXPECT_EQ(log.Count("Canvas 'Canvas'"), 4) << log.Text();
}

TEST_F(CanvasTest, AnOverlayMapsItsRectOntoTheScreen) {
    Screen::SetSize(720, 1280);
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    RectTransform& root = *canvas.GetComponent<RectTransform>();
    // Corners 0 and 2 are the bottom left and top right, in pixels with y up.
    const auto corners = root.ScreenCorners();
    EXPECT_EQ(corners[0], Vector2(0, 0));
    EXPECT_EQ(corners[2], Vector2(720, 1280));
    // The local rect is in canvas units around a central pivot, so it starts at minus half of
    // 1080x1920.
    EXPECT_EQ(root.Rect(), UiRect(-540, -960, 1080, 1920));
}

TEST_F(CanvasTest, ACameraCanvasFillsTheViewportOnAPlaneInFrontOfTheCamera) {
    GameObject& eye = GameObject::Create("Camera");
    eye.transform().SetPosition({3, 2, -5});
    eye.transform().SetRotation(Quaternion::Euler(10, 30, 0));
    Camera& camera = eye.AddComponent<Camera>();
    // The rect is x, y, width, height: its far corner is (100 + 540, 200 + 960) = (640, 1160), and
    // 540 / 1080 gives the 0.5 scale.
    camera.SetPixelRect({100, 200, 540, 960});

    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    canvas.SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(&camera);
    canvas.SetPlaneDistance(10.0f);
    EXPECT_NEAR(canvas.ScaleFactor(), 0.5f, 1e-5f);  // the viewport's size counts, not the screen's
    EXPECT_EQ(canvas.Size(), Vector2(1080, 1920));

    RectTransform& root = *canvas.GetComponent<RectTransform>();
    const auto screen = root.ScreenCorners();
    EXPECT_NEAR(screen[0].x, 100, 1e-2f);
    EXPECT_NEAR(screen[0].y, 200, 1e-2f);
    EXPECT_NEAR(screen[2].x, 640, 1e-2f);
    EXPECT_NEAR(screen[2].y, 1160, 1e-2f);
    const Vector3 depth = camera.WorldToScreenPoint(root.Position());
    EXPECT_NEAR(depth.z, 10.0f, 1e-3f);

    // The canvas follows its camera.
    eye.transform().SetPosition({0, 0, 0});
    // No frame runs between moving the camera and this query, so the corners must already reflect
    // the new pose.
    const auto moved = root.ScreenCorners();
    EXPECT_NEAR(moved[2].x, 640, 1e-2f);
    EXPECT_NEAR(camera.WorldToScreenPoint(root.Position()).z, 10.0f, 1e-3f);

    // Without its camera it falls back to an overlay, and says so once.
    LogCapture log;
    Object::Destroy(&eye);
    Frame();
    EXPECT_EQ(canvas.EventCamera(), nullptr);
    // This test never sets the screen size, so it relies on 1080x1920 being in effect beforehand.
    EXPECT_EQ(root.ScreenCorners()[2], Vector2(1080, 1920));
    (void)canvas.EventCamera();
    EXPECT_EQ(log.Count("without a live camera"), 1);
}

TEST_F(CanvasTest, RootCanvasesSortCameraFirstThenBySortOrderThenCreation) {
    GameObject& eye = GameObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    Canvas& late = UiFactory::CreateCanvas("Late", 5);
    Canvas& low = UiFactory::CreateCanvas("Low", -3);
    Canvas& tie = UiFactory::CreateCanvas("Tie", 5);
    // The highest sort order here still comes first, because a camera canvas precedes overlays
    // whatever its number.
    Canvas& world = UiFactory::CreateCanvas("World", 100);
    world.SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    world.SetWorldCamera(&camera);
    Canvas& nested = UiFactory::CreateRect(low.transform(), "Nested", RectLayout::Stretch())
                         .gameObject()
                         .AddComponent<Canvas>();
    Canvas& hidden = UiFactory::CreateCanvas("Hidden", 50);
    hidden.SetEnabled(false);

    EXPECT_FALSE(nested.IsRootCanvas());
    const std::vector<Canvas*> order = Canvas::SortedRootCanvases();
    // Late and Tie share order 5, so creation decides between them; the nested and the disabled
    // canvas are left out.
    EXPECT_EQ(order, (std::vector<Canvas*>{&world, &low, &late, &tie}));
}

}  // namespace
}  // namespace engine::uitest
