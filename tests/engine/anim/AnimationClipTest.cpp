#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// One bone swinging 0 -> 90 -> 0 degrees about x over a 1-second clip, keys at 0, 0.5 and 0.75.
AnimationClip Swing(bool loop, Interpolation interpolation = Interpolation::Linear) {
    AnimationClip clip("Swing", 1.0f, loop, interpolation);
    clip.AddRotationKey("arm", 0.0f, Vector3(0, 0, 0));
    clip.AddRotationKey("arm", 0.5f, Vector3(90, 0, 0));
    clip.AddRotationKey("arm", 0.75f, Vector3(40, 0, 0));
    return clip;
}

float AngleAt(const AnimationClip& clip, float playTime) {
    auto r = clip.SampleRotation("arm", playTime);
    EXPECT_TRUE(r.has_value());
    return r ? Quaternion::Angle(Quaternion::Identity(), *r) : -1.0f;
}

TEST(AnimationClipTest, LoopingClipsWrapAndBlendBackToTheFirstKeyWhileClampedOnesHold) {
    const AnimationClip loop = Swing(true);
    const AnimationClip once = Swing(false);
    struct Case {
        float time, loopAngle, onceAngle;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.25f, 45.0f, 45.0f},
        {0.5f, 90.0f, 90.0f},
        {0.625f, 65.0f, 65.0f},
        {0.875f, 20.0f, 40.0f},  // loop: halfway from the last key (40) back to the
                                 // first (0)
        {1.0f, 0.0f, 40.0f},     // loop: wrapped to 0; clamped: holds the last key
        {1.25f, 45.0f, 40.0f},
        {3.5f, 90.0f, 40.0f},
        {-1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AngleAt(loop, c.time), c.loopAngle, 0.05f) << "loop at " << c.time;
        EXPECT_NEAR(AngleAt(once, c.time), c.onceAngle, 0.05f) << "once at " << c.time;
    }
    EXPECT_FLOAT_EQ(loop.WrapTime(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(once.WrapTime(2.25f), 1.0f);
}

TEST(AnimationClipTest, SmoothInterpolationEasesEachSegmentButMeetsTheKeys) {
    const AnimationClip smooth = Swing(false, Interpolation::Smooth);
    EXPECT_NEAR(AngleAt(smooth, 0.5f), 90.0f, 0.05f);
    EXPECT_NEAR(AngleAt(smooth, 0.25f), 45.0f, 0.05f);  // the middle of a segment stays the middle
    // A quarter into the first segment smoothstep gives 0.15625 of the way, not 0.25.
    EXPECT_NEAR(AngleAt(smooth, 0.125f), 90.0f * 0.15625f, 0.05f);
}

TEST(AnimationClipTest, PositionOffsetsAndUnanimatedBones) {
    AnimationClip clip("Bob", 1.0f, true);
    clip.AddPositionKey("hips", 0.0f, {0, 0, 0});
    clip.AddPositionKey("hips", 0.5f, {0, 0.1f, 0});
    EXPECT_EQ(*clip.SamplePosition("hips", 0.25f), Vector3(0, 0.05f, 0));
    EXPECT_EQ(*clip.SamplePosition("hips", 0.75f), Vector3(0, 0.05f, 0));
    EXPECT_FALSE(clip.SampleRotation("hips", 0.25f).has_value());  // positions only
    EXPECT_FALSE(clip.SamplePosition("head", 0.25f).has_value());
    EXPECT_EQ(clip.FindCurve("head"), -1);
}

TEST(AnimationClipTest, BadLengthsAndKeyTimesAreLoggedAndFixed) {
    LogCapture log;
    AnimationClip zero("Broken", 0.0f, true);
    EXPECT_FLOAT_EQ(zero.Length(), AnimationClip::kMinLength);
    EXPECT_TRUE(log.Contains("Broken")) << log.Text();

    AnimationClip clip("Late", 1.0f, false);
    clip.AddRotationKey("arm", 2.0f, Vector3(10, 0, 0));  // past the end: placed at the end
    clip.AddRotationKey("arm", 1.0f, Vector3(30, 0, 0));  // same time: replaces
    EXPECT_EQ(log.Count("outside"), 1) << log.Text();
    ASSERT_EQ(clip.Curves()[0].rotations.size(), 1u);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), *clip.SampleRotation("arm", 0.0f)), 30.0f, 0.05f);
}

}  // namespace
}  // namespace engine
