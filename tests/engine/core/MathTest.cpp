/*
 * Pins down the conventions of the math types: axis directions, rotation order, tolerances,
 * clamping and the bounds of random ranges. Rotations are mostly judged by what they do to a
 * vector, because different numbers can describe the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

// Compares each component by itself, so a failure names the axis that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Math, AxesAreLeftHandedYUpZForward) {
    // Turning right (positive yaw) takes forward to right; positive pitch looks down.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
    ExpectNear(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
}

// Each check tells two orders apart: with yaw before pitch the first would end at Right, and with
// pitch before roll the second would end at Up.
TEST(Math, EulerAppliesZThenXThenY) {
    // x before y: pitching forward down first, the yaw no longer moves it.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down());
    // z before x: roll takes right to up, then pitch takes up to forward.
    ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3::Right(), Vector3::Forward());
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 270, 5}, {300, 15, 359}, {89, 10, 0}, {0, 180, 0}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // The angles may come back as other numbers for the same rotation, so the rebuilt
        // quaternion is compared and not the angles.
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        EXPECT_TRUE(q == back) << e.x << "," << e.y << "," << e.z;
        ExpectNear(back * Vector3(0.3f, -0.5f, 0.8f), q * Vector3(0.3f, -0.5f, 0.8f));
    }
}

TEST(Math, LookRotationAndAngles) {
    Quaternion q = Quaternion::LookRotation({1, 0, 1});
    ExpectNear(q * Vector3::Forward(), Vector3(1, 0, 1).Normalized());
    EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
    // Looking straight up is a special case: the cross product with the up axis is zero and gives
    // no sideways direction.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
    // A zero direction yields identity instead of a division by zero length.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::Zero()) == Quaternion::Identity());
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 30, 0)), 30.0f, 1e-3f);
    // Opposite vectors have a zero cross product, so the axis must come from elsewhere; only the
    // effect on forward is fixed here.
    ExpectNear(Quaternion::FromToRotation(Vector3::Forward(), Vector3::Back()) * Vector3::Forward(),
               Vector3::Back());
}

TEST(Math, InterpolationAndMoveTowards) {
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});  // never overshoots
    ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0});    // clamped
    Quaternion half = Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.EulerAngles().y, 45.0f, 1e-3f);
    Quaternion nl = Quaternion::Lerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(nl.EulerAngles().y, 45.0f, 1e-3f);
    // Takes the short way through 360: +20, not -340.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 5, 2), 2.0f);
}

TEST(Math, VectorEqualityIsBySquaredDistance) {
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    // The squared distance is about 1e-6 here and about 1e-12 in the equal pairs, so the threshold
    // must lie between them.
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.001f));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0, 1e-6f));
}

TEST(Math, MatrixRoundTrip) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Vector3 p{0.5f, -1, 4};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.MultiplyPoint3x4(Vector3::Zero()), {1, 2, 3});
    // Hex 80 is 128, hence 128/255 for green; alpha is 1 when the text gives none.
    EXPECT_TRUE(Color::FromHex("#FF8000") == Color(1, 128.0f / 255.0f, 0, 1));
    // Text that cannot be parsed gives opaque magenta.
    EXPECT_TRUE(Color::FromHex("nonsense") == Color(1, 0, 1, 1));
}

TEST(Random, BoundsAndSeeding) {
    Random::InitState(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the upper bound is excluded
        // Shows that the lower bound can really be drawn, which the range checks alone would not.
        sawLow |= v == 0;
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty integer range returns its bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);  // both bounds included

    Random::InitState(7);
    int a = Random::Range(0, 1000000);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}
