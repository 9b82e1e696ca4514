// The humanoid base: stepping and turning toward scene objects, animation callbacks timed from
// clip lengths, and death by bullet or blast.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidClips.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Body.h"
#include "game/Players/Humanoid.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

namespace {

// Opens the protected movement helpers and the contact handler to the tests.
class TestHumanoid : public Players::Humanoid {
public:
    using Humanoid::OnTriggerEnter;
    using Humanoid::RotateToObject;
    using Humanoid::TranslateToObject;
};

// Handles to the parts a test sets or reads on one humanoid, so that it need not search the scene
// for them.
struct Rig {
    engine::Ref<TestHumanoid> humanoid;
    engine::Ref<Players::Body> body;
    engine::Ref<engine::Transform> headLookAt;
    engine::Ref<engine::Rigidbody> rigidbody;
};

// A humanoid at `at` whose body has an animator with a 1 s "Fire" clip, a head look-at kept apart
// from the body (so headings can be set independently), and a dynamic main body without gravity.
Rig AddHumanoid(engine::Vector3 at, float speed = 2.0f) {
    // The scope stays open until the function returns, so the references between humanoid, body
    // and animator are all set before it closes.
    engine::BuildScope scope;
    Rig rig;
    engine::GameObject& root = engine::GameObject::Create("Humanoid");
    root.transform().SetPosition(at);
    auto& humanoid = root.AddComponent<TestHumanoid>();
    humanoid._speed = speed;
    root.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    auto& rb = root.AddComponent<engine::Rigidbody>();
    // Without gravity the character keeps its height, and a velocity measured after a blast comes
    // from the blast alone.
    rb.SetUseGravity(false);
    // Rotation starts frozen so that the blast test can see the freeze being lifted.
    rb.SetFreezeRotation(true);
    humanoid._rigidbody = &rb;

    // The body is a child of the root and turns with it, while the look-at object further down is
    // created without a parent and keeps its own heading.
    engine::GameObject& bodyObject = engine::GameObject::Create("Body", &root.transform());
    auto& body = bodyObject.AddComponent<Players::Body>();
    engine::HumanoidRig::Build(bodyObject.transform());
    engine::HumanoidClipLengths lengths;
    // A length of 1 s keeps the waits easy to work out: 1 s at speed 1, 0.5 s at speed 2.
    lengths.fire = 1.0f;
    body._animator = &bodyObject.AddComponent<engine::Animator>(engine::HumanoidClips::Controller(lengths));
    engine::GameObject& look = engine::GameObject::Create("HeadLookAt");
    body._headLookAt = &look.transform();
    humanoid._body = &body;

    rig.humanoid = &humanoid;
    rig.body = &body;
    rig.headLookAt = &look.transform();
    rig.rigidbody = &rb;
    return rig;
}

engine::Transform& AddPoint(engine::Vector3 at) {
    engine::GameObject& go = engine::GameObject::Create("Point");
    go.transform().SetPosition(at);
    return go.transform();
}

class HumanoidTest : public ::testing::Test {
protected:
    // Loads a level with the manager, the constants and one humanoid at the origin before each
    // test. The humanoid is built inside the load, after the other two.
    void SetUp() override {
        world.LoadLevel([this] {
            GameTest::AddLevelManager(0.5f);
            GameTest::AddLevelConst(1.0f, 30.0f, 0.1f, 2.0f);
            rig = AddHumanoid({0, 0, 0});
        });
        // One frame of 0.1 s, so steps called from the test move _speed * 0.1.
        world.Step(1, 0.1);
    }

    GameTest::GameWorld world;
    Rig rig;
};

TEST_F(HumanoidTest, TranslateStepsTowardTheTargetAtItsOwnHeight) {
    struct Case {
        const char* what;
        engine::Vector3 target;
        engine::Vector3 expected;
        bool arrived;
    };
    // Speed 2 at 0.1 s: steps of 0.2.
    const Case cases[] = {
        {"straight above: already there, no move", {0, 5, 0}, {0, 0, 0}, true},
        {"far: a step short of it", {0, 0, 1}, {0, 0, 0.2f}, false},
        {"within one step: stops exactly on it, own height kept", {0.1f, 3, 0.1f}, {0.1f, 0, 0.1f}, true},
    };
    // The cases share one humanoid, so it is put back at the origin each time. Otherwise a case
    // would start where the last one ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.humanoid->transform().SetPosition({0, 0, 0});
        engine::Transform& point = AddPoint(c.target);
        // Distance is measured on the ground. A target straight above is 0 away and counts as
        // reached, (0, 0, 1) is 1 away so one step ends at z = 0.2, and (0.1, 3, 0.1) is about
        // 0.14 away, less than a step, so the character lands on its x and z.
        EXPECT_EQ(rig.humanoid->TranslateToObject(&point, false), c.arrived);
        EXPECT_EQ(rig.humanoid->transform().Position(), c.expected);
    }
}

TEST_F(HumanoidTest, TranslateIgnoresCorrectY) {
    // The second humanoid has the same start and speed, so the flag passed to TranslateToObject is
    // the one difference between the two.
    Rig other = AddHumanoid({0, 0, 0});
    engine::Transform& point = AddPoint({3, 2, 4});
    // The target is 5 units away on the ground and five steps cover 1 unit, so both are still on
    // their way at each comparison.
    for (int i = 0; i < 5; ++i) {
        const bool a = rig.humanoid->TranslateToObject(&point, true);
        const bool b = other.humanoid->TranslateToObject(&point, false);
        EXPECT_EQ(a, b);
        EXPECT_EQ(rig.humanoid->transform().Position(), other.humanoid->transform().Position());
    }
}

TEST_F(HumanoidTest, TranslateWithoutTargetStaysPutAndSaysSoOnce) {
    EXPECT_FALSE(rig.humanoid->TranslateToObject(nullptr, false));
    // The repeated call has to fail like the first, yet the log below holds the message once, so a
    // caller that tries every frame does not flood it.
    EXPECT_FALSE(rig.humanoid->TranslateToObject(nullptr, false));
    EXPECT_EQ(rig.humanoid->transform().Position(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(world.Log().Count("move toward a missing object"), 1);
}

TEST_F(HumanoidTest, RotateStartsOneTurnPerNewTarget) {
    engine::Transform& a = AddPoint({5, 0, 0});
    engine::Transform& b = AddPoint({-5, 0, 0});
    // Turns are counted from this base, so tweens that were already running do not matter.
    const int before = engine::Tween::ActiveCount();
    rig.humanoid->RotateToObject(&a);
    EXPECT_EQ(engine::Tween::ActiveCount(), before + 1);
    EXPECT_FALSE(rig.humanoid->RotateToObject(&a)) << "the same target again reports nothing";
    EXPECT_EQ(engine::Tween::ActiveCount(), before + 1) << "and starts no second turn";
    rig.humanoid->RotateToObject(&b);
    // No frame has passed, so the turn toward the first point is still counted next to the new
    // one.
    EXPECT_EQ(engine::Tween::ActiveCount(), before + 2);
}

TEST_F(HumanoidTest, RotateReportsTheHeadingsAtTheStartOfTheTurn) {
    struct Case {
        float body, look;
        bool turned;
    };
    // Threshold 30 degrees, plain difference with no wrap-around.
    const Case cases[] = {{10, 30, true}, {10, 350, false}, {359, 1, false}, {200, 200, true}};
    // The plain differences are 20, 340, 358 and 0. The middle two count as not turned although
    // the real angles are just 20 and 2 degrees, because 350 and 10 are not compared around the
    // circle.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << ", look " << c.look);
        rig.body->transform().SetRotation(engine::Quaternion::Euler(0, c.body, 0));
        rig.headLookAt->SetRotation(engine::Quaternion::Euler(0, c.look, 0));
        // Each case needs a new point: asking for the same target again reports false whatever the
        // headings are.
        engine::Transform& point = AddPoint({0, 0, 10});
        EXPECT_EQ(rig.humanoid->RotateToObject(&point), c.turned);
    }
}

TEST_F(HumanoidTest, TurnTakesOnePointThreeSecondsAboutTheVertical) {
    // The point lies along x, which is a heading of 90 degrees. Its height of 3 would tilt the
    // character if the turn did not leave height out.
    engine::Transform& point = AddPoint({5, 3, 0});
    rig.humanoid->RotateToObject(&point);
    world.StepSeconds(1.0, 0.05);
    // DeltaAngle takes the short way around the circle, so a heading on either side of 0 or 360
    // still gives a small difference.
    EXPECT_GT(std::abs(engine::Mathf::DeltaAngle(rig.humanoid->transform().EulerAngles().y, 90.0f)), 1.0f)
        << "still turning after 1 s";
    world.StepSeconds(0.5, 0.05);
    const engine::Vector3 euler = rig.humanoid->transform().EulerAngles();
    // The main body is dynamic: physics ignores pose changes below a sixth of a degree, which can
    // leave the last step of the eased turn out.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(euler.y, 90.0f), 0.0f, 0.2f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(euler.x, 0.0f), 0.0f, 0.01f) << "no pitch toward the raised point";
}

TEST_F(HumanoidTest, AnimationCallbackWaitsTheClipLengthOverSpeed) {
    int calls = 0;
    // The 1 s clip at speed 2 gives a wait of 0.5 s. The callback is still missing at 0.45 s and
    // has come at 0.55 s, and another second shows that it does not repeat.
    rig.humanoid->PlayAnimation(Constants::Anim::FIRE, engine::Action([&] { ++calls; }), 2.0f);
    EXPECT_EQ(rig.body->_animator->CurrentState(), "Fire");
    world.StepSeconds(0.45, 0.05);
    EXPECT_EQ(calls, 0);
    world.StepSeconds(0.1, 0.05);
    EXPECT_EQ(calls, 1) << "1 s clip at speed 2";
    world.StepSeconds(1.0, 0.05);
    EXPECT_EQ(calls, 1);
}

TEST_F(HumanoidTest, AnimationWithoutMatchingClipCallsBackAfterAZeroWait) {
    int calls = 0;
    rig.humanoid->PlayAnimation("NoSuchState", engine::Action([&] { ++calls; }), 1.0f);
    // Even a zero wait ends on a later frame, so a caller can finish its own work before the
    // callback runs.
    EXPECT_EQ(calls, 0) << "never inside the call";
    world.Step(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(HumanoidTest, AnimationCallbackSurvivesTheCharacterBeingSwitchedOff) {
    int calls = 0;
    rig.humanoid->PlayAnimation(Constants::Anim::FIRE, engine::Action([&] { ++calls; }), 1.0f);
    // The wait does not depend on the character's object being active: switched off right after
    // the call, it still gets its callback after the clip's 1 s.
    rig.humanoid->gameObject().SetActive(false);
    world.StepSeconds(1.1, 0.05);
    EXPECT_EQ(calls, 1);
}

TEST_F(HumanoidTest, BulletContactPlaysDeadAndKills) {
    engine::GameObject& bullet = engine::GameObject::Create("Bullet");
    bullet.SetTag(Constants::Tags::BULLET);
    auto& collider = bullet.AddComponent<engine::SphereCollider>();
    // The collider is off so that physics reports no contact of its own and the direct call below
    // is the one that counts.
    collider.SetEnabled(false);
    rig.humanoid->OnTriggerEnter(collider);
    EXPECT_FALSE(rig.humanoid->Alive());
    EXPECT_EQ(rig.body->_animator->CurrentState(), "Dead");
}

TEST_F(HumanoidTest, OtherContactsLeaveTheCharacterAlone) {
    engine::GameObject& wall = engine::GameObject::Create("Wall");
    // The wall has no bullet or blast tag, and the handler goes by the tag, so the contact changes
    // nothing.
    auto& collider = wall.AddComponent<engine::SphereCollider>();
    collider.SetEnabled(false);
    rig.humanoid->OnTriggerEnter(collider);
    EXPECT_TRUE(rig.humanoid->Alive());
}

// A blast of strength 50 at `at`, its trigger switched off so only the direct call reaches the
// character.
engine::Collider& AddBlast(engine::Vector3 at, bool withExplodingObject = true) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Blast");
    go.SetTag(Constants::Tags::EXPLODE);
    go.transform().SetPosition(at);
    // The strength sits on this component. Left out, the object is still tagged as a blast but has
    // no strength to push with.
    if (withExplodingObject) go.AddComponent<Levels::Interaction::ExplodingObject>()._strong = 50.0f;
    auto& collider = go.AddComponent<engine::SphereCollider>();
    collider.SetIsTrigger(true);
    collider.SetEnabled(false);
    return collider;
}

TEST_F(HumanoidTest, BlastPushesAwayWithItsStrengthWhateverTheDistance) {
    struct Case {
        const char* what;
        engine::Vector3 blast;
        engine::Vector3 direction;
    };
    const Case cases[] = {
        {"1 unit to the side", {-1, 0, 0}, {1, 0, 0}},
        {"5 units ahead", {0, 0, 5}, {0, 0, -1}},
        {"right on the character: straight up", {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new character, since the last one is dead. It stands 20 units from the
        // fixture's own humanoid at the origin.
        Rig target = AddHumanoid({20, 0, 0});
        world.Step(1, 0.021);  // in the physics world, at rest
        // The case gives the blast's offset from the character. With (-1, 0, 0) the blast is at x
        // = 19 and the push goes along +x; with no offset there is no direction away from it, and
        // up is used.
        engine::Collider& blast = AddBlast(engine::Vector3{20, 0, 0} + c.blast);
        target.humanoid->OnTriggerEnter(blast);
        EXPECT_FALSE(target.humanoid->Alive());
        EXPECT_EQ(target.body->_animator->CurrentState(), "Dead");
        EXPECT_FALSE(target.rigidbody->FreezeRotation());
        // Each such frame leaves 0.001 s over. The six frames of the three cases add up to 0.006
        // s, too little to bring in a second fixed step and double the speed.
        world.Step(1, 0.021);  // exactly one fixed step of 0.02: v = F * dt / m
        const engine::Vector3 v = target.rigidbody->Velocity();
        // 50 * 0.02 gives a speed of 1 in every case, whether the blast is 0, 1 or 5 units away.
        EXPECT_NEAR(v.Magnitude(), 50.0f * 0.02f, 1e-3f);
        EXPECT_NEAR(engine::Vector3::Dot(v.Normalized(), c.direction), 1.0f, 1e-4f);
        // The next character is placed on the same spot, so this one is switched off to keep the
        // two from touching.
        target.humanoid->gameObject().SetActive(false);
    }
}

TEST_F(HumanoidTest, BlastWithoutExplodingObjectKillsWithoutPush) {
    world.Step(1, 0.021);
    engine::Collider& blast = AddBlast({1, 0, 0}, false);
    rig.humanoid->OnTriggerEnter(blast);
    EXPECT_FALSE(rig.humanoid->Alive());
    world.Step(1, 0.021);
    // Exact zero can be expected because the body has no gravity and got no force. The death does
    // not depend on the push.
    EXPECT_EQ(rig.rigidbody->Velocity(), engine::Vector3(0, 0, 0));
    EXPECT_TRUE(world.Log().Contains("without an ExplodingObject"));
}

}  // namespace
