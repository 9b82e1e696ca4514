/*
 * Checks how a Camera maps between world, screen and ray, which viewport it uses, which lens
 * values it refuses and which camera counts as the main one. The fixture owns a live Engine for
 * the objects that Make creates, and resets the process-wide facades around each test. Expected
 * pixels come from a 720 by 1280 screen and a 60 degree vertical field of view unless a test sets
 * its own.
 */
#include "engine/camera/Camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/ProcessFacades.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // One test resizes the screen to 1000 by 500 while others count on 720 by 1280, so shared
    // state is reset on both sides of a test. The engine member is built before this runs and
    // outlives TearDown.
    void SetUp() override { ResetProcessFacades(); }
    void TearDown() override { ResetProcessFacades(); }
    Camera& Make(const char* name = "camera") { return GameObject::Create(name).AddComponent<Camera>(); }
    Engine engine;
};

/// Distance from `p` to the line of `ray`.
float OffRay(const Ray& ray, Vector3 p) {
    // Removes the part of `d` that runs along the ray; what is left is the perpendicular offset.
    // This needs a direction of unit length, and it measures to the endless line, so a point
    // behind the origin can also score 0.
    const Vector3 d = p - ray.origin;
    return (d - ray.direction * Vector3::Dot(d, ray.direction)).Magnitude();
}

TEST_F(CameraTest, ScreenAxesFollowTheEngineConvention) {
    Camera& cam = Make();
    const float top = std::tan(30.0f * Mathf::kDeg2Rad) * 5.0f;  // half of the default 60 degrees
    struct Case {
        Vector3 world, screen;
    };
    const Case cases[] = {
        {{0, 0, 5}, {360, 640, 5}},                       // straight ahead: the centre, depth 5
        {{0, top, 5}, {360, 1280, 5}},                    // the top edge; y grows upward
        {{0, -top, 5}, {360, 0, 5}},                      // the bottom edge
        {{top * 720.0f / 1280.0f, 0, 5}, {720, 640, 5}},  // the right edge (+x is right)
    };
    for (const Case& c : cases) {
        const Vector3 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01f);
        EXPECT_NEAR(s.y, c.screen.y, 0.01f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -3}).z, 0.0f);  // behind
}

TEST_F(CameraTest, WorldScreenAndRayRoundTrip) {
    Camera& cam = Make();
    cam.SetFieldOfView(50.0f);
    cam.SetClipPlanes(0.5f, 200.0f);
    cam.transform().SetPosition({1, 6, -8});
    cam.transform().SetRotation(Quaternion::Euler(25, -15, 5));
    const Matrix4x4 viewProjection = cam.ProjectionMatrix() * cam.ViewMatrix();
    const Vector3 points[] = {
        cam.transform().TransformPoint({0, 0, 10}),
        cam.transform().TransformPoint({2, -1, 4}),
        cam.transform().TransformPoint({-3, 2, 30}),
        cam.transform().TransformPoint({0.1f, 0.1f, 0.6f}),
        {0, 0, 0},
        {4, 1, 5},
    };
    for (const Vector3& p : points) {
        const Vector3 s = cam.WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.0f);
        // Screen z is the depth along the camera's forward axis, not the straight distance to the
        // point.
        EXPECT_NEAR(s.z, cam.transform().InverseTransformPoint(p).z, 1e-3f);
        EXPECT_LT(Vector3::Distance(cam.ScreenToWorldPoint(s), p), 1e-3f);

        const Ray ray = cam.ScreenPointToRay(Vector2(s.x, s.y));
        EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
        EXPECT_LT(OffRay(ray, p), 1e-3f);
        // OffRay would accept a ray pointing the opposite way, so the direction is checked
        // separately.
        EXPECT_GT(Vector3::Dot(p - ray.origin, ray.direction), 0.0f);
        EXPECT_NEAR(cam.transform().InverseTransformPoint(ray.origin).z, 0.5f, 1e-4f);  // on the near plane

        // The matrices the renderer will use agree with the direct projection.
        const Vector3 ndc = viewProjection.MultiplyPoint(p);
        // Normalized coordinates run from -1 to 1, so 0 maps to (0 + 1) * 0.5 * 720 = 360, the
        // middle column.
        EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * 720.0f, s.x, 0.05f);
        EXPECT_NEAR((ndc.y + 1.0f) * 0.5f * 1280.0f, s.y, 0.05f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST_F(CameraTest, ViewportFollowsTheScreenUnlessSet) {
    Camera& cam = Make();
    // Resized after the camera was made, so a size remembered at creation would fail here.
    Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(cam.Aspect(), 2.0f);
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 0, 3}).x, 500.0f, 0.01f);
    cam.SetPixelRect({100, 200, 400, 300});
    // The centre is the rectangle's offset plus half its size: 100 + 200 = 300 and 200 + 150 =
    // 350.
    const Vector3 centre = cam.WorldToScreenPoint({0, 0, 3});
    EXPECT_NEAR(centre.x, 300.0f, 0.01f);
    EXPECT_NEAR(centre.y, 350.0f, 0.01f);
    EXPECT_EQ(cam.ScreenPointToRay(Vector2(300, 350)).direction, Vector3(0, 0, 1));
    cam.ResetPixelRect();
    EXPECT_FLOAT_EQ(cam.PixelRect().width, 1000.0f);
}

TEST_F(CameraTest, BadLensValuesAreRefused) {
    Camera& cam = Make();
    LogCapture log;
    cam.SetFieldOfView(0.0f);
    cam.SetFieldOfView(180.0f);
    cam.SetClipPlanes(5.0f, 1.0f);
    cam.SetClipPlanes(0.0f, 10.0f);
    cam.SetPixelRect({0, 0, 0, 100});
    // One message per refused call, five in all. The limits 0 and 180 degrees are themselves
    // refused, and the values below are still the defaults because a refused call changes nothing.
    EXPECT_EQ(log.Count("'camera'"), 5) << log.Text();
    EXPECT_FLOAT_EQ(cam.FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(cam.NearClip(), 0.3f);
    EXPECT_FLOAT_EQ(cam.FarClip(), 1000.0f);
    EXPECT_FLOAT_EQ(cam.PixelRect().width, 720.0f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = Make("ui camera");
    Camera& tagged = Make("main");
    tagged.gameObject().SetTag("MainCamera");
    // The tag outweighs creation order. Once the tagged camera is disabled, or its object
    // inactive, the untagged one takes over.
    EXPECT_EQ(Camera::Main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    tagged.SetEnabled(true);
    tagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace engine
