/*
 * Checks how rigid bodies turn forces, gravity and settings into motion, and how that motion
 * reaches the transforms. The tests follow a common path: make a body, step the engine a known
 * number of times, then compare velocity and position with values worked out from the step length.
 * Other cases cover switching between kinematic and dynamic, nested and compound bodies, sleeping,
 * and refused input. The expected numbers rely on the 0.02 s step and on velocity being updated
 * before position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace test;

namespace {

// Must equal the fixture's kStep, or the expected values no longer match what Step simulates.
constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;

/// Height after n steps of a body dropped at rest (Bullet integrates velocity first).
float FallAfter(int steps) {
    return kG * kDt * kDt * float(steps * (steps + 1)) / 2.0f;
}

struct ModeCase {
    const char* name;
    ForceMode mode;
    float before;  // velocity right after AddForce, before the step
    float after;   // velocity after one step (and still after a second)
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages instead of
// raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

// Mass 2, a push of 10 along x, one step of 0.02 s.
const ModeCase kModes[] = {
    {"force", ForceMode::Force, 0.0f, 10.0f * kDt / 2.0f},
    {"acceleration", ForceMode::Acceleration, 0.0f, 10.0f * kDt},
    {"impulse", ForceMode::Impulse, 5.0f, 5.0f},
    {"velocity change", ForceMode::VelocityChange, 10.0f, 10.0f},
};

class ForceModes : public ::testing::TestWithParam<ModeCase> {};

}  // namespace

// Force and acceleration leave the velocity alone until the next step, while the other two modes
// change it at once. The second step after the push shows that nothing is applied twice.
TEST_P(ForceModes, ChangeVelocityByTheBook) {
    const ModeCase& c = GetParam();
    Engine e;
    GameObject& o = Sphere("ball", {0, 0, 0}, 0.5f);
    Rigidbody& rb = Body(o, false, 2.0f);
    rb.SetUseGravity(false);
    Step(e);
    rb.AddForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(rb.Velocity().x, c.before, 1e-5f);
    Step(e);
    EXPECT_NEAR(rb.Velocity().x, c.after, 1e-5f);
    Step(e);
    EXPECT_NEAR(rb.Velocity().x, c.after, 1e-5f) << "a continuous force lasts one step";
    // Both steps move at the final velocity, because it is updated before the position. For the
    // plain force that is 0.1 * 2 * 0.02 = 0.004.
    EXPECT_NEAR(o.transform().Position().x, c.after * 2 * kDt, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes, ::testing::ValuesIn(kModes), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n) {
        // Test names may not contain spaces, so "velocity change" becomes "velocity_change".
        if (ch == ' ') ch = '_';
    }
    return n;
});

TEST(Rigidbody, FallsUnderGravityAndTheTransformFollows) {
    Engine e;
    GameObject& o = Sphere("ball", {0, 10, 0}, 0.5f);
    Rigidbody& rb = Body(o, false);
    Step(e, 10);
    EXPECT_NEAR(rb.Velocity().y, -kG * 10 * kDt, 1e-4f);
    EXPECT_NEAR(o.transform().Position().y, 10.0f - FallAfter(10), 1e-4f);
    // Turning gravity off must keep the speed already gained, 9.81 * 0.2 = 1.962 downwards, so the
    // next step still moves the body by about 0.039.
    rb.SetUseGravity(false);
    float y = o.transform().Position().y;
    Step(e);
    EXPECT_NEAR(o.transform().Position().y, y + rb.Velocity().y * kDt, 1e-4f) << "coasts without gravity";
    EXPECT_NEAR(rb.Velocity().y, -kG * 10 * kDt, 1e-4f);
}

TEST(Rigidbody, KinematicToDynamicHandsTheTransformToTheSimulation) {
    Engine e;
    GameObject& o = Sphere("ball", {0, 5, 0}, 0.5f);
    Rigidbody& rb = Body(o, true);
    Step(e, 5);
    EXPECT_EQ(o.transform().Position(), Vector3(0, 5, 0)) << "kinematic: gravity does not move it";
    // The ray below checks the collider rather than the transform: with the centre at 6 and a
    // radius of 0.5, its top must be at 6.5.
    o.transform().SetPosition({1, 6, 0});
    Step(e);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 20, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 6.5f, 1e-3f) << "the body followed its transform";
    // Dynamic from here: it starts at rest where the transform is, then physics moves it.
    rb.SetIsKinematic(false);
    // The earlier move from (0, 5, 0) to (1, 6, 0) must not be carried over as speed, or the fall
    // below would not start from rest.
    EXPECT_EQ(rb.Velocity(), Vector3::Zero());
    Step(e, 10);
    EXPECT_NEAR(o.transform().Position().y, 6.0f - FallAfter(10), 1e-4f);
    EXPECT_NEAR(o.transform().Position().x, 1.0f, 1e-5f);
    // Game code moving a dynamic body's transform teleports it; it keeps falling from there.
    const float v = rb.Velocity().y;
    o.transform().SetPosition({3, 20, 0});
    Step(e);
    // The teleport keeps the fall speed: one more step of gravity is added to v, and the body
    // moves by that from y = 20.
    EXPECT_NEAR(o.transform().Position().y, 20.0f + (v - kG * kDt) * kDt, 1e-4f);
    EXPECT_NEAR(o.transform().Position().x, 3.0f, 1e-5f);
    // And back to kinematic: it stays where it is.
    rb.SetIsKinematic(true);
    Vector3 held = o.transform().Position();
    Step(e, 5);
    EXPECT_EQ(o.transform().Position(), held);
}

// Moving the parent's transform also carries the child's. If the child were written first, the
// parent's move would shift it again and it would appear to fall twice as far.
TEST(Rigidbody, NestedDynamicBodiesAreWrittenBackParentFirst) {
    Engine e;
    GameObject& parent = Sphere("parent", {0, 5, 0}, 0.5f);
    GameObject& child = Sphere("child", {2, 7, 0}, 0.5f, false, &parent.transform());
    child.transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    Body(child, false);  // the child's body is made first: the order must not matter
    Body(parent, false);
    Step(e, 10);
    EXPECT_NEAR(parent.transform().Position().y, 5.0f - FallAfter(10), 1e-4f);
    EXPECT_NEAR(child.transform().Position().y, 7.0f - FallAfter(10), 1e-4f);
    EXPECT_NEAR(child.transform().Position().x, 2.0f, 1e-4f);
}

// The holder is turned and unevenly scaled before the ball is placed, so the world pose must be
// converted through it on each write-back. A fall applied in the holder's local space would show
// up as drift in x and z.
TEST(Rigidbody, BodyUnderATurnedScaledParentFallsInWorldSpace) {
    Engine e;
    GameObject& holder = GameObject::Create("holder");
    holder.transform().SetPosition({1, 2, 3});
    holder.transform().SetRotation(Quaternion::Euler(20, 70, -10));
    holder.transform().SetLocalScale({2, 0.5f, 3});
    GameObject& ball = Sphere("ball", {4, 8, -1}, 0.1f, false, &holder.transform());
    const Quaternion turned = ball.transform().Rotation();
    Body(ball, false);
    Step(e, 10);
    Vector3 p = ball.transform().Position();
    EXPECT_NEAR(p.x, 4.0f, 1e-3f);
    EXPECT_NEAR(p.y, 8.0f - FallAfter(10), 1e-3f);
    EXPECT_NEAR(p.z, -1.0f, 1e-3f);
    EXPECT_EQ(ball.transform().Rotation(), turned);
}

TEST(Rigidbody, CompoundOfChildCollidersRestsOnTheFloor) {
    Engine e;
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& cart = GameObject::Create("cart");
    cart.transform().SetPosition({0, 3, 0});
    // The body is added before there are any colliders; the two boxes created under it afterwards
    // have to join it.
    Body(cart, false, 4.0f);
    Box("left", {-1, 2, 0}, {1, 1, 1}, false, &cart.transform());
    Box("right", {1, 2, 0}, {1, 1, 1}, false, &cart.transform());
    // 150 steps are 3 seconds. The drop of 1.5 units takes a little over half a second, which
    // leaves time to settle.
    Step(e, 150);
    // Parts one unit below the root, half a unit tall above their centre: the root rests at 1.5.
    EXPECT_NEAR(cart.transform().Position().y, 1.5f, 0.02f);
    EXPECT_LT(Quaternion::Angle(cart.transform().Rotation(), Quaternion::Identity()), 1.0f);
    // The centre of mass comes from the two boxes, one unit below the root: 1.5 - 1 = 0.5.
    EXPECT_NEAR(cart.GetComponent<Rigidbody>()->WorldCenterOfMass().y, 0.5f, 0.02f);
}

TEST(Rigidbody, AColliderReparentedUnderABodyBecomesPartOfIt) {
    Engine e;
    GameObject& cart = Sphere("cart", {0, 5, 0}, 0.2f);
    Rigidbody& rb = Body(cart, false);
    rb.SetUseGravity(false);
    GameObject& crate = Box("crate", {3, 5, 0}, {1, 1, 1});
    Step(e);
    EXPECT_EQ(ColliderOf(crate).AttachedRigidbody(), nullptr);
    // The crate has no body of its own, so from here it should count as part of the cart and lose
    // its standing as separate scenery.
    crate.transform().SetParent(&cart.transform());
    rb.SetVelocity({0, -2, 0});
    Step(e, 10);
    EXPECT_EQ(ColliderOf(crate).AttachedRigidbody(), &rb);
    // The crate rides along; a ray finds it where the cart took it.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->Name(), "crate");
    // Measured from where the cart really is, so this checks that the crate keeps its offset, not
    // how far the cart went. The 0.5 is half the crate's height.
    EXPECT_NEAR(hit.point.y, cart.transform().Position().y + 0.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, &rb);
}

TEST(Rigidbody, FreezeRotationHoldsOrientationUntilReleased) {
    Engine e;
    GameObject& o = Box("crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody& rb = Body(o, false);
    rb.SetUseGravity(false);
    rb.SetFreezeRotation(true);
    rb.AddTorque({0, 50, 0});
    // The push is off centre by 0.5, so it would spin the crate if rotation were free. With the
    // default mass of 1, an impulse of 10 gives a speed of 10.
    rb.AddForceAtPosition({0, 0, 10}, {0.5f, 0, 0}, ForceMode::Impulse);
    Step(e, 10);
    EXPECT_EQ(rb.AngularVelocity(), Vector3::Zero());
    EXPECT_EQ(o.transform().Rotation(), Quaternion::Identity());
    EXPECT_NEAR(rb.Velocity().z, 10.0f, 1e-4f) << "the push still moves it";
    rb.SetFreezeRotation(false);
    rb.AddTorque({0, 50, 0});
    Step(e, 5);
    EXPECT_GT(rb.AngularVelocity().y, 0.1f);
    EXPECT_GT(Quaternion::Angle(o.transform().Rotation(), Quaternion::Identity()), 1.0f);
}

// The push is 100 * (1 - distance / 4), measured to the body's centre: 75 at distance 1, 50 at
// distance 2, and nothing at 5, outside the radius. The masses are 1, so impulse and speed have
// the same value.
TEST(Rigidbody, ExplosionPushesAwayWithLinearFalloff) {
    Engine e;
    auto make = [](const char* name, Vector3 at) -> Rigidbody& {
        Rigidbody& rb = Body(Sphere(name, at, 0.1f), false);
        rb.SetUseGravity(false);
        return rb;
    };
    Rigidbody& near = make("near", {1, 0, 0});
    Rigidbody& mid = make("mid", {0, 0, -2});
    Rigidbody& out = make("out", {5, 0, 0});
    Step(e);
    for (Rigidbody* rb : {&near, &mid, &out}) {
        rb->AddExplosionForce(100.0f, {0, 0, 0}, 4.0f, 0.0f, ForceMode::Impulse);
    }
    EXPECT_NEAR(near.Velocity().x, 75.0f, 1e-3f);
    EXPECT_NEAR(mid.Velocity().z, -50.0f, 1e-3f);
    EXPECT_EQ(out.Velocity(), Vector3::Zero());
    // Lowering the blast's apparent point lifts what it hits.
    mid.AddExplosionForce(100.0f, {0, 0, 0}, 0.0f, 1.0f, ForceMode::VelocityChange);
    EXPECT_GT(mid.Velocity().y, 40.0f);
}

TEST(Rigidbody, DragSlowsByTheStepLaw) {
    Engine e;
    Rigidbody& rb = Body(Sphere("ball", {0, 0, 0}, 0.1f), false);
    rb.SetUseGravity(false);
    rb.SetDrag(1.0f);
    rb.SetVelocity({10, 0, 0});
    Step(e, 50);
    // Each step divides the speed by 1 + drag * dt = 1.02, so after 50 steps 10 has become about
    // 3.72. A plain exponential would give about 3.68 and fail the tolerance.
    EXPECT_NEAR(rb.Velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 1e-3f);
}

TEST(Rigidbody, SleepHoldsABodyUntilWoken) {
    Engine e;
    GameObject& o = Sphere("ball", {0, 5, 0}, 0.5f);
    Rigidbody& rb = Body(o, false);
    Step(e);
    // The body is already falling when put to sleep, so staying in place shows that both its speed
    // and gravity are held back.
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    Vector3 at = o.transform().Position();
    Step(e, 10);
    EXPECT_EQ(o.transform().Position(), at);
    rb.WakeUp();
    Step(e, 5);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_LT(o.transform().Position().y, at.y);
}

TEST(Rigidbody, BadSettingsAreRefusedWithALogLine) {
    Engine e;
    Rigidbody& rb = Body(Sphere("ball", {0, 0, 0}, 0.5f), false, 3.0f);
    LogCapture capture;
    rb.SetMass(-1.0f);
    rb.SetMass(NAN);
    rb.SetDrag(-2.0f);
    rb.AddForce({NAN, 0, 0});
    EXPECT_EQ(rb.Mass(), 3.0f);
    EXPECT_EQ(rb.Drag(), 0.0f);
    // One line for each of the four refused calls, with the object's name in it. The old mass and
    // drag stay in force.
    EXPECT_EQ(capture.Count("'ball'"), 4) << capture.Text();
    Step(e);
    // The refused NaN force must not have reached the simulation, where it would spread into
    // velocity and position.
    EXPECT_TRUE(std::isfinite(rb.Velocity().x));
}

TEST(Rigidbody, VelocitySetBeforeTheBodyExistsTakesEffect) {
    Engine e;
    GameObject& o = GameObject::Create("late");
    // The object is inactive while its components are added and the velocity is set, so the value
    // has to be kept until activation. The first step then moves it 3 * 0.02 = 0.06.
    o.SetActive(false);
    auto& c = o.AddComponent<SphereCollider>();
    c.SetRadius(0.2f);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({0, 0, 3});
    o.SetActive(true);
    Step(e);
    EXPECT_NEAR(rb.Velocity().z, 3.0f, 1e-5f);
    EXPECT_NEAR(o.transform().Position().z, 3.0f * kDt, 1e-5f);
}
