/*
 * Drives an Animator on a real humanoid rig by ticking the engine frame by frame, then compares
 * the bones with what the current clip gives at the animator's own state time. The fixture turns
 * cross-fading off, so a pose can be matched exactly against one clip sample, and the cross-fade
 * test turns it on again. The rig test at the end needs no animator and builds its own engine and
 * figure.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/anim/HumanoidClips.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Ticks are a fixed 1/60 s, so expected times follow from frame counts and not from the real
// clock.
constexpr double kFrame = 1.0 / 60.0;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        character = &GameObject::Create("enemy");
        HumanoidRig::Build(character->transform());
        animator = &character->AddComponent<Animator>(HumanoidClips::Controller());
        // With a fade, the frames after a Play would hold a mix of two poses and the exact
        // comparisons would fail.
        animator->SetCrossFadeDuration(0.0f);
    }
    // Dereferences the result, so the bone must exist. A bone that may be gone has to be looked up
    // through animator->Bone.
    Transform& Bone(const char* name) { return *HumanoidRig::FindBone(character->transform(), name); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(kFrame);
    }
    /// The pose the current clip asks of `bone` at the animator's state time.
    Quaternion Expected(const char* bone) {
        // Needs an entered state whose clip rotates this bone. It samples at the present state
        // time, so call it after the frames under test.
        const auto* state = animator->Controller()->FindState(animator->CurrentState());
        return *state->clip->SampleRotation(bone, animator->StateTime());
    }

    // Declared first, so it exists before SetUp creates objects. The two pointers below do not own
    // what they point to.
    Engine engine;
    GameObject* character = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ControllerListsClipsInOrderWithTunableLengths) {
    using Info = AnimatorController::ClipInfo;
    // Reduces each clip to name and length, so order and lengths are compared in one go.
    auto names = [](const std::vector<Info>& clips) {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& c : clips) out.emplace_back(c.name, c.length);
        return out;
    };
    const std::vector<std::pair<std::string, float>> defaults = {
        {"Run", 0.7f},  {"Walk", 1.0f},    {"Stay", 2.0f}, {"Fire", 0.4f},
        {"Dead", 1.0f}, {"StandUp", 1.2f}, {"Dance", 2.0f}};
    EXPECT_EQ(names(animator->Controller()->Clips()), defaults);

    HumanoidClipLengths tuned;
    tuned.fire = 0.25f;
    tuned.dead = -3.0f;  // bad data: falls back to the default, with a line naming it
    // Starts before the controller is built, because the bad length is logged while building.
    LogCapture log;
    auto controller = HumanoidClips::Controller(tuned);
    EXPECT_FLOAT_EQ(controller->ClipLength("Fire"), 0.25f);
    EXPECT_FLOAT_EQ(controller->ClipLength("Dead"), 1.0f);
    EXPECT_EQ(log.Count("'Dead'"), 1) << log.Text();
    // Loops and one-shots as the game expects them.
    for (const char* loop : {"Run", "Walk", "Stay", "Dance"})
        EXPECT_TRUE(controller->FindState(loop)->clip->Loop());
    for (const char* once : {"Fire", "Dead", "StandUp"})
        EXPECT_FALSE(controller->FindState(once)->clip->Loop());
    // The shape scales with the length: Fire's recoil peak sits at the same fraction.
    auto fire = controller->FindState("Fire")->clip;
    // The same 15% of each clip: 0.0375 s of the tuned 0.25 s against 0.06 s of the default 0.4 s.
    EXPECT_EQ(*fire->SampleRotation("upperArm.R", 0.15f * 0.25f),
              *animator->Controller()->FindState("Fire")->clip->SampleRotation("upperArm.R", 0.15f * 0.4f));

    // Asking for the length of an unknown clip gives 0 and a log line.
    EXPECT_FLOAT_EQ(controller->ClipLength("Jump"), 0.0f);
    EXPECT_TRUE(log.Contains("'Jump'"));
}

TEST_F(AnimatorTest, PlaysStatesByNameAndIgnoresUnknownOnes) {
    // No state is entered until the first tick.
    EXPECT_EQ(animator->CurrentState(), "");
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Stay");  // the default state enters on its own

    animator->Play("Run");
    EXPECT_EQ(animator->CurrentState(), "Run");
    Frames(6);
    const float runTime = animator->StateTime();
    // Play starts the new state at time 0, so six frames give 0.1 s and the frame spent in Stay
    // does not count.
    EXPECT_NEAR(runTime, 6 * kFrame, 1e-5);

    LogCapture log;
    animator->Play("Jump");
    // The unknown name is logged once, and neither the current state nor its time moves.
    EXPECT_EQ(log.Count("Jump"), 1) << log.Text();
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_FLOAT_EQ(animator->StateTime(), runTime);

    animator->Play("Run");  // already playing: keeps its place
    EXPECT_FLOAT_EQ(animator->StateTime(), runTime);
    animator->Play("Run", 0.0f);  // explicit restart
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
}

TEST_F(AnimatorTest, DrivesTheRigFromTheClipOnGameTime) {
    Frames(1);
    animator->Play("Run");
    Time::SetTimeScale(0.5f);
    Frames(20);
    // Twenty frames are a third of a second, and half speed makes that about 0.167 s of clip time.
    EXPECT_NEAR(animator->StateTime(), 20 * kFrame * 0.5, 1e-5);
    for (const char* bone : {"upperLeg.L", "lowerLeg.R", "upperArm.L", "spine"}) {
        EXPECT_EQ(Bone(bone).LocalRotation(), Expected(bone)) << bone;
    }
    // Root offset: rest position plus the clip's bob.
    const auto* run = animator->Controller()->FindState("Run")->clip.get();
    // The clip's position is an offset, so the rest position has to be added before comparing.
    const Vector3 rest = HumanoidRig::Find("hips")->restLocalPosition;
    EXPECT_EQ(Bone("hips").LocalPosition(), rest + *run->SamplePosition("hips", animator->StateTime()));

    Time::SetTimeScale(0.0f);
    const Quaternion frozen = Bone("upperLeg.L").LocalRotation();
    Frames(10);
    // At time scale 0 the engine still ticks, but the pose must not move.
    EXPECT_EQ(Bone("upperLeg.L").LocalRotation(), frozen);

    Time::SetTimeScale(1.0f);
    animator->SetSpeed(2.0f);
    // Measured as a difference because Run is already under way: 3 frames at double speed add 0.1
    // s.
    const float before = animator->StateTime();
    Frames(3);
    EXPECT_NEAR(animator->StateTime() - before, 3 * kFrame * 2.0, 1e-5);
}

TEST_F(AnimatorTest, OneShotStatesHoldTheirLastPoseAndOtherStatesReturnBonesToRest) {
    Frames(1);
    animator->Play("Fire");
    Frames(60);
    // Sixty frames last 1 s against Fire's 0.4 s, so the time has run past the end while the arm
    // holds the clip's final pose.
    EXPECT_GT(animator->NormalizedTime(), 1.0f);
    const auto* fire = animator->Controller()->FindState("Fire")->clip.get();
    EXPECT_EQ(Bone("upperArm.R").LocalRotation(), *fire->SampleRotation("upperArm.R", fire->Length()));

    // Stay does not move the right forearm: it goes back to rest rather than keeping the aim.
    Bone("lowerArm.R").SetLocalRotation(Quaternion::Euler(0, 0, 50));
    animator->Play("Stay");
    Frames(1);
    // The forearm was turned by hand just before, so this passes only if the animator itself puts
    // it back to rest.
    EXPECT_EQ(Bone("lowerArm.R").LocalRotation(), Quaternion::Identity());
}

TEST_F(AnimatorTest, SwitchedOffItLeavesTheBonesToWhoeverMovesThem) {
    Frames(1);
    animator->Play("Run");
    Frames(5);
    animator->SetEnabled(false);
    // Taken once the animator is off, to show later that its time stood still as well as the
    // bones.
    const float stopped = animator->StateTime();
    const Quaternion ragdoll = Quaternion::Euler(70, 10, 20);
    Bone("upperLeg.L").SetLocalRotation(ragdoll);
    Bone("hips").SetLocalPosition({0, 0.2f, 1.0f});
    Frames(10);
    // Ten frames of Run would have overwritten both values if the disabled animator still wrote to
    // the bones.
    EXPECT_EQ(Bone("upperLeg.L").LocalRotation(), ragdoll);
    EXPECT_EQ(Bone("hips").LocalPosition(), Vector3(0, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(animator->StateTime(), stopped);

    animator->SetEnabled(true);
    Frames(1);
    // Expected samples at the state time of this moment, so the check does not depend on whether
    // the clip resumed or restarted.
    EXPECT_EQ(Bone("upperLeg.L").LocalRotation(), Expected("upperLeg.L"));
}

TEST_F(AnimatorTest, LeavesNonBoneChildrenAloneAndSurvivesLosingABone) {
    GameObject& gun = HumanoidRig::AttachVisual(Bone("lowerArm.R"), "gun");
    EXPECT_EQ(gun.transform().LocalPosition(), HumanoidRig::Find("lowerArm.R")->segment * 0.5f);
    // A rotation far from identity, so that a reset to rest would show as well as an animated
    // pose.
    gun.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    animator->Play("Fire");
    Frames(5);
    EXPECT_EQ(gun.transform().LocalRotation(), Quaternion::Euler(0, 90, 0));
    // The gun hangs under a bone but is not counted among the bound ones.
    EXPECT_EQ(animator->BoundBoneCount(), 11);

    // The frames that follow make the animator run with one of its bound bones destroyed.
    Object::Destroy(&Bone("head").gameObject());
    Frames(3);  // the head is gone; the rest still plays
    // Asks the animator, since the fixture's Bone would dereference null here.
    EXPECT_EQ(animator->Bone("head"), nullptr);
    EXPECT_EQ(Bone("upperArm.R").LocalRotation(), Expected("upperArm.R"));
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePreviousPose) {
    // 0.2 s is 12 frames, so the check after 6 frames falls in the middle of the fade.
    animator->SetCrossFadeDuration(0.2f);
    Frames(1);
    const Quaternion from = Bone("upperLeg.L").LocalRotation();  // Stay leaves the legs at rest
    animator->Play("Run");
    EXPECT_TRUE(animator->IsInTransition());
    Frames(6);
    const Quaternion mid = Bone("upperLeg.L").LocalRotation();
    // The full distance to Run's pose at this same moment, since the target keeps moving during
    // the fade.
    const float towardTarget = Quaternion::Angle(from, Expected("upperLeg.L"));
    EXPECT_GT(Quaternion::Angle(from, mid), 0.5f);
    // The half-degree margins on both sides prove a real blend: the leg has left the old pose and
    // has not yet reached the new one.
    EXPECT_LT(Quaternion::Angle(from, mid), towardTarget - 0.5f);
    // Makes 18 frames or 0.3 s in total, past the end of the fade, so the pose must equal the
    // clip's again.
    Frames(12);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(Bone("upperLeg.L").LocalRotation(), Expected("upperLeg.L"));
}

TEST(HumanoidRigTest, BuildsElevenBonesOfAFigureAboutOnePointEightTall) {
    Engine engine;
    GameObject& root = GameObject::Create("player");
    // Off the origin in x and z but at height 0, so world heights can be read directly as the
    // figure's own.
    root.transform().SetPosition({3, 0, 4});
    Transform& hips = HumanoidRig::Build(root.transform());
    EXPECT_EQ(hips.gameObject().Name(), "hips");
    // The rig is made of bare transforms; Build adds no components.
    EXPECT_EQ(root.GetComponentsInChildren<Component>().size(), 0u);
    int bones = 0;
    for (const auto& b : HumanoidRig::Bones()) {
        Transform* t = HumanoidRig::FindBone(root.transform(), b.name);
        // Stops the test here, because the next line dereferences the bone.
        ASSERT_NE(t, nullptr) << b.name;
        // A bone without a named parent must hang directly under the character's root.
        EXPECT_EQ(t->Parent()->gameObject().Name(), b.parent.empty() ? "player" : b.parent);
        ++bones;
    }
    EXPECT_EQ(bones, 11);
    Transform& head = *HumanoidRig::FindBone(root.transform(), "head");
    // The segment's far end in world space is the top of the head, not the joint where the head
    // bone starts.
    const float top = head.TransformPoint(HumanoidRig::Find("head")->segment).y;
    EXPECT_NEAR(top, HumanoidRig::kHeight, 0.02f);
    Transform& shin = *HumanoidRig::FindBone(root.transform(), "lowerLeg.L");
    EXPECT_NEAR(shin.TransformPoint(HumanoidRig::Find("lowerLeg.L")->segment).y, 0.0f,
                0.02f);  // feet on the ground
    // Compared with 3 because that is the root's own x.
    EXPECT_LT(HumanoidRig::FindBone(root.transform(), "upperArm.L")->Position().x, 3.0f);  // left is -x
}

}  // namespace
}  // namespace engine
