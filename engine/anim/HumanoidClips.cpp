#include "engine/anim/HumanoidClips.h"

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using R = HumanoidRig;

// Sign conventions (left-handed, y up, z forward): a negative x angle swings a hanging limb
// forward, a positive one backward (and bends a knee); a positive x on the spine leans it
// forward; z of -90 lifts the left arm sideways, +90 the right one.

class ClipBuilder {
public:
    ClipBuilder(const std::string& name, float length, bool loop, Interpolation interpolation)
        : m_clip(std::make_shared<AnimationClip>(name, length, loop, interpolation)) {}

    /// Rotation key at a fraction of the clip's length.
    ClipBuilder& Rot(const char* bone, float fraction, Vector3 euler) {
        m_clip->AddRotationKey(bone, fraction * m_clip->Length(), euler);
        return *this;
    }
    /// Root offset key at a fraction of the clip's length.
    ClipBuilder& Pos(const char* bone, float fraction, Vector3 offset) {
        m_clip->AddPositionKey(bone, fraction * m_clip->Length(), offset);
        return *this;
    }
    /// A two-limb gait: the left side at `left`, the right half a cycle later.
    ClipBuilder& Gait(const char* leftBone, const char* rightBone, const float (&angles)[4], Vector3 axis) {
        for (int i = 0; i < 4; ++i) {
            Rot(leftBone, 0.25f * float(i), axis * angles[i]);
            Rot(rightBone, 0.25f * float(i), axis * angles[(i + 2) % 4]);
        }
        return *this;
    }
    std::shared_ptr<AnimationClip> Done() { return m_clip; }

private:
    std::shared_ptr<AnimationClip> m_clip;
};

const Vector3 kX{1, 0, 0};

std::shared_ptr<AnimationClip> MakeLocomotion(const char* name, float length, float legSwing, float kneeLift,
                                              float armSwing, float elbow, float lean, float bob) {
    ClipBuilder b(name, length, true, Interpolation::Linear);
    // Left leg forward at the start, back at half a cycle; the arms swing against the legs.
    const float upperLeg[4] = {-legSwing, 0.0f, legSwing * 0.8f, 0.0f};
    const float lowerLeg[4] = {kneeLift * 0.2f, kneeLift * 0.4f, kneeLift * 0.3f, kneeLift};
    const float upperArm[4] = {armSwing, 0.0f, -armSwing, 0.0f};
    const float lowerArm[4] = {-elbow * 0.8f, -elbow, -elbow * 1.2f, -elbow};
    b.Gait(R::kUpperLegL, R::kUpperLegR, upperLeg, kX)
        .Gait(R::kLowerLegL, R::kLowerLegR, lowerLeg, kX)
        .Gait(R::kUpperArmL, R::kUpperArmR, upperArm, kX)
        .Gait(R::kLowerArmL, R::kLowerArmR, lowerArm, kX);
    b.Rot(R::kSpine, 0.0f, {lean, 0, 0});
    // Two bobs a cycle: lowest as a foot lands, highest mid-stride.
    b.Pos(R::kHips, 0.0f, {0, -bob * 0.5f, 0})
        .Pos(R::kHips, 0.25f, {0, bob, 0})
        .Pos(R::kHips, 0.5f, {0, -bob * 0.5f, 0})
        .Pos(R::kHips, 0.75f, {0, bob, 0});
    return b.Done();
}

std::shared_ptr<AnimationClip> MakeStay(float length) {
    ClipBuilder b(HumanoidClips::kStay, length, true, Interpolation::Smooth);
    // Breathing: the chest rises and the arms drift a little away from the body.
    b.Rot(R::kSpine, 0.0f, {0, 0, 0}).Rot(R::kSpine, 0.5f, {-2.5f, 0, 0});
    b.Rot(R::kHead, 0.0f, {0, 0, 0}).Rot(R::kHead, 0.5f, {2.0f, 0, 0});
    b.Rot(R::kUpperArmL, 0.0f, {0, 0, -3}).Rot(R::kUpperArmL, 0.5f, {0, 0, -6});
    b.Rot(R::kUpperArmR, 0.0f, {0, 0, 3}).Rot(R::kUpperArmR, 0.5f, {0, 0, 6});
    b.Pos(R::kHips, 0.0f, {0, 0, 0}).Pos(R::kHips, 0.5f, {0, 0.01f, 0});
    return b.Done();
}

std::shared_ptr<AnimationClip> MakeFire(float length) {
    ClipBuilder b(HumanoidClips::kFire, length, false, Interpolation::Smooth);
    // Right arm pointed forward with the gun, the left hand supporting; a kick up at the shot.
    b.Rot(R::kUpperArmR, 0.0f, {-88, 0, 0})
        .Rot(R::kUpperArmR, 0.15f, {-102, 0, 0})
        .Rot(R::kUpperArmR, 1.0f, {-88, 0, 0});
    b.Rot(R::kLowerArmR, 0.0f, {0, 0, 0})
        .Rot(R::kLowerArmR, 0.15f, {-8, 0, 0})
        .Rot(R::kLowerArmR, 1.0f, {0, 0, 0});
    b.Rot(R::kUpperArmL, 0.0f, {-75, 0, 30});
    b.Rot(R::kLowerArmL, 0.0f, {-25, 0, 0});
    b.Rot(R::kSpine, 0.0f, {0, 0, 0}).Rot(R::kSpine, 0.15f, {-4, 0, 0}).Rot(R::kSpine, 1.0f, {0, 0, 0});
    b.Rot(R::kHead, 0.0f, {0, 0, 0}).Rot(R::kHead, 0.15f, {-3, 0, 0}).Rot(R::kHead, 1.0f, {0, 0, 0});
    return b.Done();
}

// The lying pose Dead ends in and StandUp begins from: on the back, arms spread.
void LyingPose(ClipBuilder& b, float at) {
    b.Rot(R::kHips, at, {-90, 0, 0}).Pos(R::kHips, at, {0, -0.8f, -0.45f});
    b.Rot(R::kSpine, at, {0, 0, 0}).Rot(R::kHead, at, {-10, 0, 0});
    b.Rot(R::kUpperArmL, at, {0, 0, -70}).Rot(R::kUpperArmR, at, {0, 0, 70});
    b.Rot(R::kLowerArmL, at, {-15, 0, 0}).Rot(R::kLowerArmR, at, {-15, 0, 0});
    b.Rot(R::kUpperLegL, at, {-5, 0, -8}).Rot(R::kUpperLegR, at, {-5, 0, 8});
    b.Rot(R::kLowerLegL, at, {10, 0, 0}).Rot(R::kLowerLegR, at, {10, 0, 0});
}

void StandingPose(ClipBuilder& b, float at) {
    for (const auto& bone : HumanoidRig::Bones()) b.Rot(bone.name.c_str(), at, {0, 0, 0});
    b.Pos(R::kHips, at, {0, 0, 0});
}

std::shared_ptr<AnimationClip> MakeDead(float length) {
    ClipBuilder b(HumanoidClips::kDead, length, false, Interpolation::Smooth);
    StandingPose(b, 0.0f);
    // Knees give, the body jerks back, then it falls flat.
    b.Rot(R::kHips, 0.3f, {-15, 0, 0}).Pos(R::kHips, 0.3f, {0, -0.2f, -0.05f});
    b.Rot(R::kSpine, 0.3f, {-12, 0, 0}).Rot(R::kHead, 0.3f, {-15, 0, 0});
    b.Rot(R::kUpperLegL, 0.3f, {-30, 0, 0}).Rot(R::kUpperLegR, 0.3f, {-25, 0, 0});
    b.Rot(R::kLowerLegL, 0.3f, {50, 0, 0}).Rot(R::kLowerLegR, 0.3f, {45, 0, 0});
    b.Rot(R::kUpperArmL, 0.3f, {-20, 0, -35}).Rot(R::kUpperArmR, 0.3f, {-20, 0, 35});
    LyingPose(b, 1.0f);
    return b.Done();
}

std::shared_ptr<AnimationClip> MakeStandUp(float length) {
    ClipBuilder b(HumanoidClips::kStandUp, length, false, Interpolation::Smooth);
    LyingPose(b, 0.0f);
    // Sit up, tuck the legs into a crouch, rise.
    b.Rot(R::kHips, 0.35f, {-10, 0, 0}).Pos(R::kHips, 0.35f, {0, -0.72f, -0.2f});
    b.Rot(R::kSpine, 0.35f, {25, 0, 0}).Rot(R::kHead, 0.35f, {5, 0, 0});
    b.Rot(R::kUpperLegL, 0.35f, {-80, 0, 0}).Rot(R::kUpperLegR, 0.35f, {-80, 0, 0});
    b.Rot(R::kLowerLegL, 0.35f, {20, 0, 0}).Rot(R::kLowerLegR, 0.35f, {20, 0, 0});
    b.Rot(R::kUpperArmL, 0.35f, {10, 0, -20}).Rot(R::kUpperArmR, 0.35f, {10, 0, 20});
    b.Rot(R::kLowerArmL, 0.35f, {0, 0, 0}).Rot(R::kLowerArmR, 0.35f, {0, 0, 0});
    b.Rot(R::kHips, 0.7f, {0, 0, 0}).Pos(R::kHips, 0.7f, {0, -0.45f, 0});
    b.Rot(R::kSpine, 0.7f, {30, 0, 0}).Rot(R::kHead, 0.7f, {-10, 0, 0});
    b.Rot(R::kUpperLegL, 0.7f, {-100, 0, 0}).Rot(R::kUpperLegR, 0.7f, {-100, 0, 0});
    b.Rot(R::kLowerLegL, 0.7f, {115, 0, 0}).Rot(R::kLowerLegR, 0.7f, {115, 0, 0});
    b.Rot(R::kUpperArmL, 0.7f, {-30, 0, -10}).Rot(R::kUpperArmR, 0.7f, {-30, 0, 10});
    StandingPose(b, 1.0f);
    return b.Done();
}

std::shared_ptr<AnimationClip> MakeDance(float length) {
    ClipBuilder b(HumanoidClips::kDance, length, true, Interpolation::Smooth);
    // Arms up and waving, hips swaying, one knee lifted at a time.
    b.Rot(R::kUpperArmL, 0.0f, {0, 0, -135})
        .Rot(R::kUpperArmL, 0.25f, {0, 0, -160})
        .Rot(R::kUpperArmL, 0.5f, {0, 0, -135})
        .Rot(R::kUpperArmL, 0.75f, {0, 0, -160});
    b.Rot(R::kUpperArmR, 0.0f, {0, 0, 160})
        .Rot(R::kUpperArmR, 0.25f, {0, 0, 135})
        .Rot(R::kUpperArmR, 0.5f, {0, 0, 160})
        .Rot(R::kUpperArmR, 0.75f, {0, 0, 135});
    b.Rot(R::kLowerArmL, 0.0f, {0, 0, -30}).Rot(R::kLowerArmL, 0.25f, {0, 0, 10});
    b.Rot(R::kLowerArmL, 0.5f, {0, 0, -30}).Rot(R::kLowerArmL, 0.75f, {0, 0, 10});
    b.Rot(R::kLowerArmR, 0.0f, {0, 0, -10}).Rot(R::kLowerArmR, 0.25f, {0, 0, 30});
    b.Rot(R::kLowerArmR, 0.5f, {0, 0, -10}).Rot(R::kLowerArmR, 0.75f, {0, 0, 30});
    b.Rot(R::kHips, 0.0f, {0, 0, 8}).Rot(R::kHips, 0.5f, {0, 0, -8});
    b.Rot(R::kSpine, 0.0f, {0, 0, -10}).Rot(R::kSpine, 0.5f, {0, 0, 10});
    b.Rot(R::kHead, 0.0f, {0, 0, 10}).Rot(R::kHead, 0.5f, {0, 0, -10});
    b.Pos(R::kHips, 0.0f, {0, -0.05f, 0})
        .Pos(R::kHips, 0.25f, {0, 0.0f, 0})
        .Pos(R::kHips, 0.5f, {0, -0.05f, 0})
        .Pos(R::kHips, 0.75f, {0, 0.0f, 0});
    b.Rot(R::kUpperLegL, 0.0f, {0, 0, 0})
        .Rot(R::kUpperLegL, 0.25f, {-45, 0, 0})
        .Rot(R::kUpperLegL, 0.5f, {0, 0, 0});
    b.Rot(R::kLowerLegL, 0.0f, {0, 0, 0})
        .Rot(R::kLowerLegL, 0.25f, {70, 0, 0})
        .Rot(R::kLowerLegL, 0.5f, {0, 0, 0});
    b.Rot(R::kUpperLegR, 0.5f, {0, 0, 0})
        .Rot(R::kUpperLegR, 0.75f, {-45, 0, 0})
        .Rot(R::kUpperLegR, 0.0f, {0, 0, 0});
    b.Rot(R::kLowerLegR, 0.5f, {0, 0, 0})
        .Rot(R::kLowerLegR, 0.75f, {70, 0, 0})
        .Rot(R::kLowerLegR, 0.0f, {0, 0, 0});
    return b.Done();
}

}  // namespace

std::shared_ptr<AnimationClip> HumanoidClips::Make(const std::string& name, float length) {
    if (name == kRun) return MakeLocomotion(kRun, length, 45.0f, 95.0f, 45.0f, 80.0f, 12.0f, 0.05f);
    if (name == kWalk) return MakeLocomotion(kWalk, length, 25.0f, 40.0f, 18.0f, 15.0f, 3.0f, 0.02f);
    if (name == kStay) return MakeStay(length);
    if (name == kFire) return MakeFire(length);
    if (name == kDead) return MakeDead(length);
    if (name == kStandUp) return MakeStandUp(length);
    if (name == kDance) return MakeDance(length);
    Log::Error("HumanoidClips: no procedural clip named '{}'", name);
    return nullptr;
}

std::shared_ptr<AnimatorController> HumanoidClips::Controller(const HumanoidClipLengths& lengths) {
    const HumanoidClipLengths l = lengths.Checked("humanoid clip lengths");
    auto controller = std::make_shared<AnimatorController>("Humanoid");
    const std::pair<const char*, float> clips[] = {{kRun, l.run},    {kWalk, l.walk}, {kStay, l.stay},
                                                   {kFire, l.fire},  {kDead, l.dead}, {kStandUp, l.standUp},
                                                   {kDance, l.dance}};
    for (const auto& [name, length] : clips) controller->AddClip(Make(name, length));
    controller->SetDefaultState(kStay);
    return controller;
}

}  // namespace engine
