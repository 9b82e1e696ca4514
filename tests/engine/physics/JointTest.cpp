#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "bench/scenes/Ragdoll.h"

using namespace engine;
using namespace test;

namespace {

/// This body's turn about `axis` since `rest`, in degrees (positive as Quaternion::AngleAxis).
float TurnAbout(Quaternion rest, Quaternion now, Vector3 axis) {
    Quaternion d = Quaternion::Inverse(rest) * now;
    Vector3 v{d.x, d.y, d.z};
    float angle = 2.0f * std::atan2(Vector3::Dot(v, axis.Normalized()), d.w) * Mathf::kRad2Deg;
    if (angle > 180.0f) angle -= 360.0f;
    if (angle < -180.0f) angle += 360.0f;
    return angle;
}

float WorstJointGap(const Ragdoll& r) {
    float worst = 0;
    for (const Joint* j : r.joints) {
        worst = std::max(worst, Vector3::Distance(j->WorldAnchor(), j->ConnectedWorldAnchor()));
    }
    return worst;
}

}  // namespace

TEST(Ragdoll, FallsAsOneBodyAndStaysJoined) {
    Engine e;
    Box("floor", {0, -0.5f, 0}, {30, 1, 30});
    Ragdoll r = Ragdoll::Build({0, 1.0f, 0});
    Step(e, 5);  // kinematic: held in the air
    for (const Joint* j : r.joints) ASSERT_TRUE(j->IsBuilt());
    EXPECT_NEAR(r.parts[0]->transform().Position().y, 2.0f, 1e-5f);
    r.SetKinematic(false);
    for (Rigidbody* rb : r.parts) {
        rb->AddExplosionForce(8.0f, {0.3f, 1.5f, -0.5f}, 3.0f, 0.5f, ForceMode::Impulse);
    }
    float worstWhileFalling = 0;
    for (int i = 0; i < 200; ++i) {
        Step(e);
        worstWhileFalling = std::max(worstWhileFalling, WorstJointGap(r));
    }
    // A hard landing opens the joints for a step or two (the parts hit the floor at 6 m/s);
    // then they pull back together.
    EXPECT_LT(worstWhileFalling, 0.15f);
    EXPECT_LT(WorstJointGap(r), 0.02f);
    const Vector3 hips = r.parts[0]->transform().Position();
    for (Rigidbody* rb : r.parts) {
        Vector3 p = rb->transform().Position();
        EXPECT_LT(Vector3::Distance(p, hips), 1.0f) << rb->Name() << " came apart from the body";
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << rb->Name();
        EXPECT_GT(p.y, 0.0f) << rb->Name() << " sank into the floor";
        EXPECT_LT(p.y, 0.6f) << rb->Name() << " should lie on the floor";
        EXPECT_LT(rb->Velocity().Magnitude(), 0.5f) << rb->Name() << " still moving";
    }
}

TEST(Ragdoll, HeldKinematicItsJointsStayOutOfTheSolverUntilAPartIsReleased) {
    Engine e;
    Box("floor", {0, -0.5f, 0}, {30, 1, 30});
    Ragdoll r = Ragdoll::Build({0, 1.0f, 0});
    Step(e, 3);
    PhysicsWorld& world = e.GetModule<PhysicsWorld>();
    for (const Joint* j : r.joints) ASSERT_TRUE(j->IsBuilt());
    EXPECT_EQ(world.SolverConstraintCount(), 0);

    // One part let go: only the joints that touch it can move anything.
    r.parts[5]->SetIsKinematic(false);  // forearmL, on its elbow alone
    EXPECT_EQ(world.SolverConstraintCount(), 1);
    r.parts[5]->SetIsKinematic(true);
    EXPECT_EQ(world.SolverConstraintCount(), 0);

    // All of it: every joint holds as before (the falling test above shows how well).
    r.SetKinematic(false);
    EXPECT_EQ(world.SolverConstraintCount(), int(r.joints.size()));
    Step(e, 120);
    EXPECT_LT(WorstJointGap(r), 0.02f);
    r.SetKinematic(true);
    Step(e);
    EXPECT_EQ(world.SolverConstraintCount(), 0);
}

TEST(Ragdoll, DisablingAPartLetsItsJointsGoAndReenablingRejoins) {
    Engine e;
    Ragdoll r = Ragdoll::Build({0, 0, 0});
    Step(e);
    GameObject& fore = r.parts[5]->gameObject();  // forearmL
    ASSERT_EQ(fore.Name(), "forearmL");
    auto* elbow = fore.GetComponent<HingeJoint>();
    ASSERT_TRUE(elbow->IsBuilt());
    r.parts[4]->SetEnabled(false);  // upperArmL: the elbow loses its connected body
    Step(e);
    EXPECT_FALSE(elbow->IsBuilt());
    r.parts[4]->SetEnabled(true);
    Step(e);
    EXPECT_TRUE(elbow->IsBuilt());
    Object::Destroy(&r.parts[4]->gameObject());  // takes the forearm with it: nothing dangles
    Step(e, 3);
    EXPECT_EQ(e.GetModule<PhysicsWorld>().BodyCount(), 8u);
}

TEST(Joints, HingeLimitsHoldAPendulum) {
    struct Case {
        float min, max, expected;
    };
    // A bar hinged at its left end swings down (a turn of -90 about z) until a limit holds it.
    for (Case c : {Case{-30, 60, -30}, Case{0, 60, 0}, Case{-60, 10, -60}}) {
        Engine e;
        GameObject& bar = Box("bar", {0.5f, 0, 0}, {1, 0.1f, 0.1f});
        Rigidbody& rb = Body(bar, false);
        rb.SetAngularDrag(5.0f);  // settle instead of swinging for ever
        auto& hinge = bar.AddComponent<HingeJoint>();
        hinge.SetAnchor({-0.5f, 0, 0});
        hinge.SetAxis({0, 0, 1});
        hinge.SetUseLimits(true);
        hinge.SetLimits(c.min, c.max);
        Step(e, 300);
        float turned = TurnAbout(Quaternion::Identity(), bar.transform().Rotation(), {0, 0, 1});
        EXPECT_NEAR(turned, c.expected, 3.0f) << c.min << ".." << c.max;
        EXPECT_NEAR(hinge.Angle(), turned, 0.5f);
        EXPECT_LT(Vector3::Distance(hinge.WorldAnchor(), {0, 0, 0}), 0.01f);
    }
}

namespace {

/// Keeps turning its body about world y.
class Twister : public Component {
public:
    float torque = 0;
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddTorque({0, torque, 0}); }
};

}  // namespace

TEST(Joints, CharacterJointTwistStopsAtItsLimits) {
    struct Case {
        float low, high, torque, expected;
    };
    // An asymmetric range, twisted each way from rest.
    for (Case c : {Case{-20, 50, 2, 50}, Case{-20, 50, -2, -20}, Case{10, 40, -2, 10}}) {
        Engine e;
        GameObject& arm = Box("arm", {0, -0.5f, 0}, {0.2f, 1, 0.2f});
        Rigidbody& rb = Body(arm, false);
        rb.SetUseGravity(false);
        rb.SetAngularDrag(2.0f);
        auto& joint = arm.AddComponent<CharacterJoint>();
        joint.SetAnchor({0, 0.5f, 0});
        joint.SetAxis({0, 1, 0});
        joint.SetTwistLimits(c.low, c.high);
        arm.AddComponent<Twister>().torque = c.torque;
        Step(e, 200);
        EXPECT_NEAR(TurnAbout(Quaternion::Identity(), arm.transform().Rotation(), {0, 1, 0}), c.expected,
                    3.0f)
            << c.low << ".." << c.high << " pushed " << c.torque;
        EXPECT_LT(Vector3::Distance(joint.WorldAnchor(), {0, 0, 0}), 0.01f);
    }
}
