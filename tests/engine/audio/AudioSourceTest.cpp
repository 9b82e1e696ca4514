/*
 * Checks how an audio source starts, scales and ends its sounds by listening to the mixer's real
 * output. Tests either turn auto pumping off and pull exact frames through MixFrames, or leave it
 * on and let engine ticks advance the sound. The clips hold one constant value, so an output
 * sample equals the sum of clip value times volume over the playing voices. Later expectations
 * depend on how many frames were consumed before them.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

using test::Constant;
using test::MixFrames;

constexpr double kFrame = 1.0 / 60.0;

// An engine with one speaker; the mixer pumps itself each frame as in a headless run.
struct SpeakerFixture : ::testing::Test {
    // Members initialise in declaration order, so the engine exists before the object, its
    // component and the mixer lookup need it.
    Engine engine;
    GameObject& object = GameObject::Create("Speaker");
    AudioSource& source = object.AddComponent<AudioSource>();
    AudioMixer& mixer = engine.GetModule<AudioMixer>();
};

TEST_F(SpeakerFixture, OneShotsOverlapAndFollowTheSourceVolume) {
    mixer.SetAutoPump(false);
    source.SetVolume(0.5f);
    auto shot = Constant("shot", 4800, 0.4f);
    source.PlayOneShot(shot);
    source.PlayOneShot(shot, 0.5f);
    // The shot's own scale multiplies the source volume: 0.5 * 0.4 + 0.5 * 0.5 * 0.4 = 0.3.
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.5f * 0.4f + 0.25f * 0.4f);
    source.SetVolume(1.0f);  // sounds already playing follow
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.4f + 0.5f * 0.4f);
    source.SetMute(true);
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    source.SetMute(false);
    // Muting leaves the stored volume at 1, so both voices return at 0.4 + 0.2.
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.6f);
    source.SetVolume(7.0f);
    EXPECT_EQ(source.Volume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_EQ(source.Volume(), 0.0f);
}

TEST_F(SpeakerFixture, AtVolumeZeroClipsStartSilentlyAndCountAsPlayed) {
    source.SetVolume(0.0f);
    auto lose = Constant("lose", 4800, 0.9f);  // 0.1 s
    source.PlayOneShot(lose);
    EXPECT_TRUE(source.IsPlaying());
    engine.Tick(kFrame);

    const auto& log = mixer.PlayedLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].clip, "lose");
    EXPECT_EQ(log[0].source, "Speaker");
    EXPECT_EQ(log[0].volume, 0.0f);
    EXPECT_EQ(mixer.ReadMeter().peak, 0.0f);
    EXPECT_GT(mixer.ReadMeter().frames, 0u);
    // Seven ticks in total cover about 5600 frames, more than the 4800 in the clip.
    for (int i = 0; i < 6; ++i) engine.Tick(kFrame);  // past the clip's length
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SpeakerFixture, HeadlessFramesPlayAtTheFramesUnscaledPace) {
    Time::SetTimeScale(0.0f);  // paused game: sound still runs on unscaled time
    source.PlayOneShot(Constant("win", 4800, 0.3f));
    for (int i = 0; i < 5; ++i) engine.Tick(kFrame);
    EXPECT_TRUE(source.IsPlaying());  // 5/60 s < 0.1 s
    EXPECT_FLOAT_EQ(mixer.ReadMeter().peak, 0.3f);
    engine.Tick(kFrame);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_NEAR(mixer.MixerTime(), 6 * kFrame, 1.0 / AudioMixer::kSampleRate);
    // The time scale is static, so it is put back for the tests that run after this one.
    Time::SetTimeScale(1.0f);
}

TEST_F(SpeakerFixture, PlayRestartsTheMainClipAndStopEndsEverything) {
    mixer.SetAutoPump(false);
    source.clip = Constant("music", 100, 0.1f);
    source.loop = true;
    source.Play();
    source.PlayOneShot(Constant("shot", 1000, 0.2f));
    MixFrames(mixer, 150);  // the loop goes on past its length
    EXPECT_TRUE(source.IsPlaying());
    source.Play();  // restarts: the old main voice ends, the new one starts
    // Music 0.1 plus shot 0.2; a surviving old main voice would make it 0.4. The shot has used 150
    // of its 1000 frames, so it still sounds.
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.3f);
    EXPECT_EQ(mixer.PlayingCount(), 2u);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    // Counts starts, not live voices: music twice and the shot once.
    EXPECT_EQ(mixer.PlayedCount(), 3u);
}

TEST_F(SpeakerFixture, ADisabledSourcePlaysNothingAndDisablingStopsIt) {
    mixer.SetAutoPump(false);
    auto shot = Constant("shot", 1000, 0.2f);
    source.PlayOneShot(shot);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.2f);
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    {
        LogCapture log;
        source.PlayOneShot(shot);
        source.SetEnabled(true);
        object.SetActive(false);
        source.clip = shot;
        source.Play();
        // One refusal comes from the disabled source, the other from the enabled source on an
        // inactive object.
        EXPECT_EQ(log.Count("while the source is disabled or its object inactive"), 2) << log.Text();
    }
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    EXPECT_EQ(mixer.PlayedCount(), 1u);
}

TEST_F(SpeakerFixture, MissingClipsAreReported) {
    LogCapture log;
    source.Play();
    source.PlayOneShot(nullptr);
    // A default-built clip has no samples and is reported just like a null pointer.
    source.PlayOneShot(std::make_shared<const AudioClip>());
    EXPECT_EQ(log.Count("no clip to play"), 3) << log.Text();
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourceTest, DestroyingTheObjectStopsItsSounds) {
    Engine engine;
    auto& object = GameObject::Create("Speaker");
    auto& source = object.AddComponent<AudioSource>();
    auto clip = Constant("long", 48000, 0.2f);
    source.PlayOneShot(clip);
    engine.Tick(kFrame);
    AudioMixer& mixer = engine.GetModule<AudioMixer>();
    EXPECT_EQ(mixer.PlayingCount(), 1u);
    Object::Destroy(object);
    engine.Tick(kFrame);
    // Clears the peak left by the frames before the destroy, so the next tick is measured alone.
    mixer.ResetMeter();
    engine.Tick(kFrame);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    EXPECT_EQ(mixer.ReadMeter().peak, 0.0f);
    // Only the local pointer is left, so the mixer has let go of the clip. At one second long, it
    // could not have finished by itself in three ticks.
    EXPECT_EQ(clip.use_count(), 1);
}

}  // namespace
}  // namespace engine
