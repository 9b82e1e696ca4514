/*
 * Checks the conversion of screen points into a rect's local coordinates, the test for whether a
 * rect contains a point, and the projection of world points back to the screen. Each test takes
 * the fixture's canvas and box, or lone rects, alters the scale, rotation or render mode, and
 * compares results worked out by hand. A null camera means overlay space, where world units are
 * screen pixels; with a camera, the point is followed into the scene to the rect's plane.
 * Conversion and containment are separate answers: a point outside the rect still converts, while
 * a plane that cannot be hit makes both fail.
 */
#include "engine/ui/RectTransformUtility.h"

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {
namespace {

class RectTransformUtilityTest : public UiTest {
protected:
    // With the pivot at the bottom left, a local point is the offset from that corner: at scale 1,
    // screen (350, 450) gives (50, 50).
    RectTransformUtilityTest() {
        canvas = &UiFactory::CreateCanvas("Canvas");
        // 200x100 with its pivot at its bottom left, at screen (300, 400).
        box = &UiFactory::CreateRect(canvas->transform(), "Box",
                                     RectLayout::At({0, 0}, {300, 400}, {200, 100}, {0, 0}));
    }
    Canvas* canvas = nullptr;
    RectTransform* box = nullptr;
};

TEST_F(RectTransformUtilityTest, OverlayPointsConvertInsideAndOutsideTheRect) {
    struct Case {
        Vector2 screen;
        Vector2 local;
        bool inside;
    };
    const Case cases[] = {
        {{350, 450}, {50, 50}, true},   {{300, 400}, {0, 0}, true},       // the min corner is in
        {{500, 450}, {200, 50}, false},                                   // the max edge is out (half-open)
        {{299, 450}, {-1, 50}, false},  {{10, 10}, {-290, -390}, false},  // far outside still converts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        Vector2 local;
        EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, c.screen, nullptr, local));
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*box, c.screen, nullptr), c.inside);
    }
}

TEST_F(RectTransformUtilityTest, OverlayConversionFollowsCanvasScaleAndRectRotation) {
    // The box now covers 150..250 x 200..250 on screen, so (175, 225) is 25 pixels in from its
    // corner, and 25 / 0.5 = 50 units.
    Screen::SetSize(540, 960);  // scale 0.5
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {175, 225}, nullptr, local));
    EXPECT_EQ(local, Vector2(50, 50));

    // It turns about its pivot at screen (150, 200) and covers 50..150 x 150..200. The second
    // point, (160, 210), was inside before the turn.
    box->transform().SetLocalRotation(Quaternion::Euler(0, 0, 180));  // the rect now extends down-left
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, {140, 190}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {160, 210}, nullptr));
}

TEST_F(RectTransformUtilityTest, PointsThatCannotConvertReturnFalseAndLeaveTheOutputAlone) {
    // A value no conversion here would yield, so any write to the output by a failing call shows
    // up.
    const Vector2 untouched{-7, -7};
    Vector2 local = untouched;

    // The rect's plane now runs along the line of sight, so there is no single point where the two
    // meet.
    box->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));  // edge-on to the screen
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {350, 450}, nullptr, local));
    EXPECT_EQ(local, untouched);

    box->transform().SetLocalRotation(Quaternion::Identity());
    // A zero scale cannot be inverted, so there is no local point to return even for the pivot's
    // own screen position. The rotation is undone first so that it is not the cause of the
    // failure.
    box->transform().SetLocalScale({0, 0, 1});  // a popup about to scale in covers nothing
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {300, 400}, nullptr, local));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {300, 400}, nullptr));
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {std::nanf(""), 1}, nullptr, local));
    EXPECT_EQ(local, untouched);
}

TEST_F(RectTransformUtilityTest, ThroughACameraPointsLandOnTheCanvasPlane) {
    GameObject& eye = GameObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    // Turning the camera makes the canvas plane oblique to the world axes, so a conversion that
    // ignored the camera's rotation would miss.
    eye.transform().SetRotation(Quaternion::Euler(0, 20, 0));
    canvas->SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(&camera);
    canvas->SetPlaneDistance(10.0f);

    // The root's pivot is the canvas centre, so the middle of the 1080x1920 screen must come out
    // as (0, 0). Results through a camera are compared with a tolerance because they pass through
    // projection arithmetic.
    RectTransform& root = *canvas->GetComponent<RectTransform>();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(root, {540, 960}, &camera, local));
    EXPECT_NEAR(local.x, 0, 1e-2f);
    EXPECT_NEAR(local.y, 0, 1e-2f);
    // The canvas fills the camera's view, so the box keeps the pixels it had as an overlay and the
    // same point gives the same local result.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {350, 450}, &camera, local));
    EXPECT_NEAR(local.x, 50, 1e-2f);
    EXPECT_NEAR(local.y, 50, 1e-2f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, {350, 450}, &camera));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {550, 450}, &camera));
    // Converting an overlay-style point (no camera) misses: the plane is somewhere else entirely.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {350, 450}, nullptr));

    // The opposite direction: the box's position is its pivot, which must project back to the
    // corner at (300, 400).
    const Vector2 projected = RectTransformUtility::WorldToScreenPoint(&camera, box->Position());
    EXPECT_NEAR(projected.x, 300, 1e-2f);
    EXPECT_NEAR(projected.y, 400, 1e-2f);
}

TEST_F(RectTransformUtilityTest, ThroughACameraAPlaneBehindOrEdgeOnDoesNotConvert) {
    LogCapture quiet;  // lone rects log that they have no canvas
    GameObject& eye = GameObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();

    RectTransform& behind = GameObject::Create("Behind").AddComponent<RectTransform>();
    behind.transform().SetPosition({0, 0, -10});
    // Same position as "ahead" but turned by 90 degrees, so its orientation alone makes the
    // conversion fail.
    RectTransform& edgeOn = GameObject::Create("EdgeOn").AddComponent<RectTransform>();
    edgeOn.transform().SetPosition({0, 0, 10});
    edgeOn.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    RectTransform& ahead = GameObject::Create("Ahead").AddComponent<RectTransform>();
    ahead.transform().SetPosition({0, 0, 10});

    Vector2 local;
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(behind, {540, 960}, &camera, local));
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(edgeOn, {540, 960}, &camera, local));
    // The control case: the ray through the screen centre meets this rect exactly at its pivot,
    // which shows that the camera itself converts points and the two failures come from the
    // planes.
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(ahead, {540, 960}, &camera, local));
    EXPECT_EQ(local, Vector2(0, 0));
}

}  // namespace
}  // namespace engine::uitest
