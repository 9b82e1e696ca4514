// The camera mover: exponential easing toward the follow point, riding as a child, falling back
// to the start view, the speed lines and the single-instance rule.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Players/CameraMove.h"
#include "game/Players/ICameraMoveLook.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Vector3;

// Anything with a follow point, the way guns, bullets and stops offer one.
struct Followed : engine::Component, Players::ICameraMoveLook {
    // Held through a Ref and read again at each call, so the camera mover always asks for the
    // current follow point.
    engine::Ref<engine::Transform> look;
    engine::Transform* MoveLook() override { return look.Get(); }
};

// The follow point is a child set off from the root. Moving the root therefore moves the point
// with it, which is how the riding tests carry the camera along.
Followed& AddFollowed(Vector3 root, Vector3 lookLocal) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Followed");
    go.transform().SetPosition(root);
    auto& followed = go.AddComponent<Followed>();
    engine::GameObject& look = engine::GameObject::Create("Followed look", &go.transform());
    look.transform().SetLocalPosition(lookLocal);
    followed.look = &look.transform();
    return followed;
}

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct EaseCase {
    float speed;
    float expectedX;  // after one 0.1 s frame from x = 0 toward x = 10
};

void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << "Speed" << int(c.speed);
}

class CameraEasing : public ::testing::TestWithParam<EaseCase> {};

// The new x is 10 * min(1, speed * 0.1). Speed 5 gives k = 0.5 and x = 5; speed 50 gives 5 before
// the clamp, which without it would send the camera to x = 50.
TEST_P(CameraEasing, ClosesAFractionOfTheGapClampedToTheTarget) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove({10, 0, 0}, GetParam().speed, 0.0f);
    camera.transform().SetPosition({0, 0, 0});
    world.Step(1, 0.1);
    ExpectNear(camera.transform().Position(), {GetParam().expectedX, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(SpeedTimesStep, CameraEasing,
                         ::testing::Values(EaseCase{0.0f, 0.0f},    // no speed: stays
                                           EaseCase{5.0f, 5.0f},    // half the gap
                                           EaseCase{10.0f, 10.0f},  // k = 1 snaps
                                           EaseCase{50.0f, 10.0f}   // beyond 1 never overshoots
                                           ),
                         ::testing::PrintToStringParamName());

// The moving speed is 0 and the turning speed 10, so the rotation is tested by itself: 10 * 0.1 =
// 1 completes the turn of 90 degrees in one frame.
TEST(CameraMove, TurnsTowardTheTargetRotationByTheSameLaw) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove({0, 0, 0}, 0.0f, 10.0f);
    camera._startCamera->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    world.Step(1, 0.1);  // k = 1: snaps
    EXPECT_NEAR(engine::Quaternion::Angle(camera.transform().Rotation(), engine::Quaternion::Euler(0, 90, 0)),
                0.0f, 0.01f);
}

TEST(CameraMove, SlowMotionSlowsTheEasingInRealTime) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove({10, 0, 0}, 5.0f, 0.0f);
    camera.transform().SetPosition({0, 0, 0});
    world.Step(1, 0.0);  // starts everything
    engine::Time::SetTimeScale(0.5f);
    world.Step(1, 0.1);  // 0.05 s of game time: k = 0.25
    // A quarter of the gap of 10 is 2.5; without the time scale k would be 0.5 and the camera
    // would stand at 5.
    ExpectNear(camera.transform().Position(), {2.5f, 0, 0});
}

TEST(CameraMove, RidingAsAChildMovesWithTheTargetAndClosesIn) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove({0, 0, 0}, 5.0f, 0.0f);
    Followed& bullet = AddFollowed({0, 0, 0}, {0, 0, 10});
    world.Step(1, 0.0);
    camera.transform().SetPosition({0, 0, 0});

    camera.WatchFor(&bullet, true);
    EXPECT_EQ(camera.transform().Parent(), bullet.look.Get());
    ExpectNear(camera.transform().Position(), {0, 0, 0});  // the world pose is kept at the call

    // The camera keeps its place relative to the follow point, so moving the root by 5 along x
    // moves the camera by 5 in the same instant, before a frame has run.
    bullet.transform().SetPosition({5, 0, 0});  // carried along at once
    ExpectNear(camera.transform().Position(), {5, 0, 0});
    world.Step(1, 0.1);  // and closes half of what is left
    // The follow point is now at (5, 0, 10) and the camera at (5, 0, 0). With k = 5 * 0.1 = 0.5 it
    // closes 5 of the remaining 10 along z and stays a child while doing so.
    ExpectNear(camera.transform().Position(), {5, 0, 5});
}

TEST(CameraMove, WatchingWithoutParentDetachesWhereItIs) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove({0, 0, 0}, 5.0f, 0.0f);
    Followed& bullet = AddFollowed({0, 0, 0}, {0, 0, 10});
    Followed& stop = AddFollowed({20, 0, 0}, {0, 0, 0});
    world.Step(1, 0.0);
    camera.WatchFor(&bullet, true);
    // Moving the bullet first takes the camera away from the origin. The comparison below then
    // fails if detaching keeps the local position instead of the world one.
    bullet.transform().SetPosition({3, 1, 2});
    const Vector3 before = camera.transform().Position();

    camera.WatchFor(&stop, false);
    EXPECT_EQ(camera.transform().Parent(), nullptr);
    ExpectNear(camera.transform().Position(), before);
    // No step lies between the call and these checks: the parent and the watched point change at
    // once, and only the movement toward the new point waits for a frame.
    EXPECT_EQ(camera.LookAt(), stop.look.Get());
}

TEST(CameraMove, ADestroyedTargetFallsBackToTheStartView) {
    GameTest::GameWorld world;
    // Speed 100 over 0.1 s is far beyond k = 1, so the camera snaps and one frame is enough to see
    // which point it follows. The height of 7 tells the start view from the gun's place at (10, 0,
    // 0).
    Players::CameraMove& camera = GameTest::AddCameraMove({0, 7, 0}, 100.0f, 0.0f);
    Followed& gun = AddFollowed({10, 0, 0}, {0, 0, 0});
    world.Step(1, 0.0);
    EXPECT_EQ(camera.LookAt(), camera._startCamera.Get());  // nothing watched yet

    camera.WatchFor(&gun, false);
    engine::Object::Destroy(gun.gameObject());
    world.Step(1, 0.1);  // the destroy lands at the end of this frame
    world.Step(1, 0.1);
    EXPECT_EQ(camera.LookAt(), camera._startCamera.Get());
    ExpectNear(camera.transform().Position(), {0, 7, 0});
}

TEST(CameraMove, SpeedLinesFollowTheSlowMotionSwitch) {
    GameTest::GameWorld world;
    Players::CameraMove& camera = GameTest::AddCameraMove();
    world.Step(1);
    camera.SetActiveSpeed(true);
    EXPECT_TRUE(camera._speedParticle->IsPlaying());
    camera.SetActiveSpeed(false);
    EXPECT_FALSE(camera._speedParticle->IsPlaying());
}

TEST(CameraMove, ASecondCameraMoverDestroysItsOwnComponent) {
    GameTest::GameWorld world;
    Players::CameraMove& first = GameTest::AddCameraMove();
    Players::CameraMove& second = GameTest::AddCameraMove();
    // The object is remembered before the step, because the second mover is destroyed during it
    // and must not be used to reach its object afterwards.
    engine::GameObject& secondObject = second.gameObject();
    world.Step(1);
    EXPECT_EQ(Players::CameraMove::Instance.Get(), &first);
    // The later mover gives way and the first keeps the instance, so the order of creation decides
    // which one survives.
    EXPECT_EQ(secondObject.GetComponent<Players::CameraMove>(), nullptr);
    EXPECT_NE(engine::Engine::Current().Find("Main Camera"), nullptr);  // only the component went
}

}  // namespace
