/*
 * The mixer is exercised in four ways: by mixing into a buffer directly, through Pump, from a
 * second thread, and through the callback of an SDL device. Play, Stop and SetGain are asked for
 * on the main side and take effect when frames are mixed, while the starts and ends that come back
 * feed PlayingCount, PlayedLog and the other queries. Output is interleaved stereo, so frame i
 * sits at index i * 2 for the left and i * 2 + 1 for the right. The device tests choose a driver
 * through the environment, which has to be set before the device is opened.
 */
#include "engine/audio/AudioMixer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

using test::Clip;
using test::Constant;
using test::MixFrames;

TEST(AudioMixerTest, OverlappingVoicesSumSampleBySample) {
    AudioMixer mixer;
    // A mono ramp, then a stereo clip entering 4 frames later at half gain.
    auto ramp = Clip("ramp", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
    auto pair = Clip("pair", {0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f}, 2);
    mixer.Play(ramp, 1.0f);
    // Mixing is what moves time on: after these four frames the pair enters against the ramp's
    // fifth sample.
    const auto first = MixFrames(mixer, 4);
    mixer.Play(pair, 0.5f);
    const auto second = MixFrames(mixer, 6);

    for (int i = 0; i < 4; ++i) {
        // A mono clip goes to both sides at full level.
        EXPECT_FLOAT_EQ(first[i * 2], 0.1f * static_cast<float>(i + 1)) << i;
        EXPECT_FLOAT_EQ(first[i * 2 + 1], 0.1f * static_cast<float>(i + 1)) << i;
    }
    for (int i = 0; i < 4; ++i) {
        // At half gain the pair adds 0.1 on the left and -0.2 on the right, so the first shared
        // frame is 0.5 + 0.1 = 0.6 and 0.5 - 0.2 = 0.3.
        const float r = 0.1f * static_cast<float>(i + 5);
        EXPECT_FLOAT_EQ(second[i * 2], r + 0.1f) << i;
        EXPECT_FLOAT_EQ(second[i * 2 + 1], r - 0.2f) << i;
    }
    // Both ended: silence, not what the buffer held before.
    EXPECT_EQ(second[8], 0.0f);
    // Six frames were mixed but both clips ran out after four, so indexes 8 to 11 lie past the
    // end; this is the last of them.
    EXPECT_EQ(second[11], 0.0f);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

TEST(AudioMixerTest, MasterVolumeScalesAndTheOutputIsClipped) {
    AudioMixer mixer;
    mixer.Play(Constant("a", 4, 0.7f), 1.0f);
    mixer.Play(Constant("b", 4, 0.7f), 1.0f);
    auto out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], 1.0f);  // 1.4 clipped
    // The volume applies to the sum before clipping: (0.7 + 0.7) * 0.5 = 0.7. Clipping first would
    // give 0.5.
    mixer.SetMasterVolume(0.5f);
    out = MixFrames(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    // A negative volume is held at zero, so it silences the output and does not flip its sign.
    mixer.SetMasterVolume(-3.0f);
    EXPECT_EQ(mixer.MasterVolume(), 0.0f);
    out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(AudioMixerTest, AVoiceEndsAfterTheClipLength) {
    struct Case {
        int clipRate;
        std::size_t clipFrames;
        int outputFrames;  // the clip's length at the mixer's rate
    };
    // All three clips last 0.01 s, which is 480 output frames: 240 frames at 24000 are stretched
    // to twice as many, and 960 at 96000 are halved.
    for (const Case c : {Case{48000, 480, 480}, Case{24000, 240, 480}, Case{96000, 960, 480}}) {
        SCOPED_TRACE(c.clipRate);
        AudioMixer mixer;
        auto clip = Constant("tone", c.clipFrames, 0.5f, c.clipRate);
        EXPECT_DOUBLE_EQ(clip->Length(), 0.01);
        const VoiceId voice = mixer.Play(clip, 1.0f);
        EXPECT_TRUE(mixer.IsPlaying(voice));  // from the call on, before any mix
        // One frame short of the end. The last frame mixed has index outputFrames - 2 and must
        // still carry sound.
        auto out = MixFrames(mixer, c.outputFrames - 1);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        EXPECT_GT(out[static_cast<std::size_t>(c.outputFrames - 2) * 2], 0.0f);
        MixFrames(mixer, 1);
        // The end is known straight after the mix that used up the last frame, not one mix later.
        EXPECT_FALSE(mixer.IsPlaying(voice));
        EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    }
}

TEST(AudioMixerTest, LoopingVoicesWrapUntilStopped) {
    AudioMixer mixer;
    const VoiceId voice = mixer.Play(Clip("loop", {0.1f, 0.2f, 0.3f}), 1.0f, true);
    // Seven frames over a three-frame clip cross the seam twice, and neither crossing may leave a
    // gap or repeat a sample.
    const auto out = MixFrames(mixer, 7);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[i * 2], expected[i]) << i;
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));  // at once on the main side
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

TEST(AudioMixerTest, GainChangesReachAPlayingVoice) {
    AudioMixer mixer;
    const VoiceId voice = mixer.Play(Constant("c", 100, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.5f);
    mixer.SetGain(voice, 0.2f);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.1f);
    // A gain that is not a number has to count as silence. If it reached the sum, the output would
    // be NaN and the comparison below would fail.
    mixer.SetGain(voice, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0.0f);
}

TEST(AudioMixerTest, PlayedLogRecordsSilentAndAudibleStarts) {
    AudioMixer mixer;
    // A start at zero volume is still logged, so the log tells what was asked for even when
    // nothing could be heard.
    mixer.Play(Constant("quiet", 10, 0.5f), 0.0f, false, "Speaker");
    MixFrames(mixer, 5);
    EXPECT_EQ(mixer.ReadMeter().peak, 0.0f);
    mixer.Play(Constant("loud", 10, 0.5f), 0.8f);

    MixFrames(mixer, 5);
    const auto& log = mixer.PlayedLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].clip, "quiet");
    EXPECT_EQ(log[0].source, "Speaker");
    EXPECT_EQ(log[0].volume, 0.0f);
    EXPECT_EQ(log[0].time, 0.0);
    EXPECT_EQ(log[1].clip, "loud");
    EXPECT_FLOAT_EQ(log[1].volume, 0.8f);
    // Log times run on the mixer's own clock: five frames had been mixed before the second play.
    EXPECT_DOUBLE_EQ(log[1].time, 5.0 / AudioMixer::kSampleRate);
    const AudioMeterReading meter = mixer.ReadMeter();
    EXPECT_FLOAT_EQ(meter.peak, 0.4f);
    // Five silent frames and five at 0.4 give the root of 0.16 / 2, which is 0.4 * sqrt(0.5).
    EXPECT_NEAR(meter.rms, 0.4f * std::sqrt(0.5f), 1e-6);  // half the frames silent
    EXPECT_EQ(meter.frames, 10u);
    mixer.ResetMeter();
    EXPECT_EQ(mixer.ReadMeter().frames, 0u);
    // Resetting the meter clears only the meter; the count of plays goes on.
    EXPECT_EQ(mixer.PlayedCount(), 2u);
}

TEST(AudioMixerTest, EmptyClipsPlayNothingWithALogLine) {
    LogCapture log;
    AudioMixer mixer;
    // Voice id 0 means that nothing was started. A null clip and an empty one are handled alike.
    EXPECT_EQ(mixer.Play(nullptr, 1.0f), 0u);
    EXPECT_EQ(mixer.Play(std::make_shared<const AudioClip>(), 1.0f, false, "Gun"), 0u);
    EXPECT_EQ(log.Count("nothing to play"), 2) << log.Text();
    EXPECT_TRUE(log.Contains("Gun")) << log.Text();
    // Mixing a little shows that no command was left waiting to start later.
    MixFrames(mixer, 4);
    EXPECT_EQ(mixer.PlayedCount(), 0u);
}

TEST(AudioMixerTest, APlayBeyondTheVoiceLimitStopsTheOldest) {
    LogCapture log;
    AudioMixer mixer;
    std::vector<VoiceId> voices;
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
        // The clips must be longer than kMaxVoices frames, since one frame is mixed per play and
        // the first voice still has to be sounding when the extra one arrives.
        voices.push_back(mixer.Play(Constant("v" + std::to_string(i), 100, 0.01f), 1.0f));
        MixFrames(mixer, 1);  // distinct start times
    }
    const VoiceId extra = mixer.Play(Constant("extra", 100, 0.01f), 1.0f);
    MixFrames(mixer, 1);
    EXPECT_FALSE(mixer.IsPlaying(voices.front()));
    EXPECT_TRUE(mixer.IsPlaying(voices[1]));
    EXPECT_TRUE(mixer.IsPlaying(extra));
    // One voice makes room for one play: the second oldest goes on, and the stopped voice still
    // counts as played.
    EXPECT_EQ(mixer.StolenCount(), 1u);
    EXPECT_EQ(mixer.PlayedCount(), static_cast<std::uint64_t>(AudioMixer::kMaxVoices) + 1);
    EXPECT_EQ(log.Count("voices busy"), 1) << log.Text();
}

// The main thread posts thousands of plays, stops and gain changes while another thread mixes, as
// the device callback would: every play arrives, in order, and every voice ends and is released.
TEST(AudioMixerTest, CommandsFromTheMainThreadArriveWhileAnotherThreadMixes) {
    constexpr int kPlays = 20000;
    AudioMixer mixer;
    // Atomic because this thread writes it while the mixing thread reads it on each pass.
    std::atomic<bool> running{true};
    std::thread mixing([&] {
        std::vector<float> buffer(256 * AudioMixer::kChannels);
        while (running.load()) mixer.Mix(buffer.data(), 256);
    });

    auto a = Constant("a", 64, 0.01f);
    auto b = Constant("b", 300, 0.01f);
    for (int i = 0; i < kPlays; ++i) {
        // Short and long clips take turns, so voices end at uneven times while new commands keep
        // coming.
        const VoiceId voice = mixer.Play(i % 2 ? b : a, 0.5f);
        if (i % 7 == 0) mixer.SetGain(voice, 0.25f);
        if (i % 11 == 0) mixer.Stop(voice);
        if (i % 64 == 0) mixer.Sync();
    }
    // A lost command would leave the loop below waiting for good; the deadline turns that into a
    // failed expectation.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((mixer.PlayedCount() < kPlays || mixer.PlayingCount() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // The thread is stopped and joined before anything is checked: it uses this function's mixer,
    // and a failed ASSERT that returned with it still running would end the whole program.
    running.store(false);
    mixing.join();

    EXPECT_EQ(mixer.PlayedCount(), static_cast<std::uint64_t>(kPlays));
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    // The log keeps the newest entries, in the order they were asked for.
    const auto& log = mixer.PlayedLog();
    ASSERT_EQ(log.size(), AudioMixer::kPlayedLogLimit);
    for (std::size_t i = 1; i < log.size(); ++i) {
        // Each Play takes the next id, so a step of exactly one between neighbours shows that no
        // start was lost or moved.
        ASSERT_EQ(log[i].voice, log[i - 1].voice + 1) << i;
        ASSERT_LE(log[i - 1].time, log[i].time) << i;
    }
    EXPECT_EQ(log.back().voice, static_cast<VoiceId>(kPlays));
    // The last index is 19999, which is odd, so the last clip played is b.
    EXPECT_EQ(log.back().clip, "b");
    // Only the local pointer is left. A voice or queued command that still held the clip would
    // raise the count.
    EXPECT_EQ(a.use_count(), 1);  // the mixer let go of every clip
    EXPECT_EQ(b.use_count(), 1);
}

TEST(AudioMixerTest, PumpMixesWholeFramesAndCarriesTheRest) {
    AudioMixer mixer;
    mixer.SetAutoPump(false);
    const VoiceId voice = mixer.Play(Constant("c", 1000, 0.5f), 1.0f);
    // The thirds left over have to be carried: three pumps make exactly 1000 frames, where
    // dropping the fractions would give 999 and leave the voice playing.
    for (int i = 0; i < 3; ++i) mixer.Pump(1.0 / 144.0);  // 333.33 frames each
    EXPECT_EQ(mixer.ReadMeter().frames, 1000u);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    // Negative and NaN times mix nothing and must not disturb the fraction carried so far.
    mixer.Pump(-1.0);
    mixer.Pump(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(mixer.ReadMeter().frames, 1000u);
}

TEST(AudioMixerTest, PumpWithoutMeteringKeepsEveryStartAndEnd) {
    // Clips at the output rate, at other rates, looping and stopped; pumps of uneven lengths.
    // The mixer that only moves its voices on must start and end each on the same frame.
    AudioMixer metered, counted;
    // Without metering Pump moves the voices on but makes no samples. The other mixer does the
    // full work and serves as the reference.
    counted.SetMetering(false);
    std::vector<VoiceId> voices[2];
    int index = 0;
    // Both mixers get the same plays in the same order, so entry v in one list matches entry v in
    // the other.
    for (AudioMixer* m : {&metered, &counted}) {
        m->SetAutoPump(false);
        auto& v = voices[index++];
        v.push_back(m->Play(Constant("a", 1500, 0.5f), 1.0f));
        v.push_back(m->Play(Constant("b", 700, 0.5f, 24000), 0.5f));
        v.push_back(m->Play(Constant("c", 2000, 0.5f, 44100), 1.0f));
        v.push_back(m->Play(Constant("d", 333, 0.5f, 44100), 1.0f, true));
    }
    // None of these is a whole number of 48000 Hz frames except a few: 0.0004 s is 19.2 and 0.0002
    // s is 9.6, so the carried fraction is put to use as well.
    const double pumps[] = {0.0071, 0.013, 0.0004, 0.021, 0.0099, 0.017, 0.033, 0.0002, 0.05};
    for (std::size_t i = 0; i < std::size(pumps); ++i) {
        SCOPED_TRACE(i);
        // By now 0.0514 s have been pumped and the longest clip that does not loop lasts about
        // 0.045 s, so the looping voice is the only one left to stop.
        if (i == 5) {
            for (int k = 0; k < 2; ++k) (k == 0 ? metered : counted).Stop(voices[k][3]);
        }
        if (i == 6) {
            metered.Play(Constant("e", 480, 0.5f), 1.0f);
            counted.Play(Constant("e", 480, 0.5f), 1.0f);
        }
        metered.Pump(pumps[i]);
        counted.Pump(pumps[i]);
        for (std::size_t v = 0; v < voices[0].size(); ++v)
            EXPECT_EQ(metered.IsPlaying(voices[0][v]), counted.IsPlaying(voices[1][v])) << v;
        EXPECT_EQ(metered.PlayingCount(), counted.PlayingCount());
        // Exact equality is meant: a clock off by a single frame would shift later starts.
        EXPECT_EQ(metered.MixerTime(), counted.MixerTime());
    }
    ASSERT_EQ(metered.PlayedLog().size(), counted.PlayedLog().size());
    for (std::size_t i = 0; i < metered.PlayedLog().size(); ++i)
        EXPECT_EQ(metered.PlayedLog()[i].time, counted.PlayedLog()[i].time) << i;
    EXPECT_GT(metered.ReadMeter().peak, 0.0f);
    EXPECT_EQ(counted.ReadMeter().peak, 0.0f);  // no samples made: the meter reads silence
    EXPECT_EQ(counted.ReadMeter().frames, metered.ReadMeter().frames);
}

// SDL_AUDIODRIVER set for one test and put back as it was.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        // The text is copied at once, because the pointer from getenv may no longer hold the old
        // value after setenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_saved = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (m_saved)
            setenv("SDL_AUDIODRIVER", m_saved->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    // A copy would put the variable back a second time, perhaps over a newer value.
    ScopedAudioDriver(const ScopedAudioDriver&) = delete;
    ScopedAudioDriver& operator=(const ScopedAudioDriver&) = delete;

private:
    // Empty means the variable was not set at all, which is restored by unsetting it and not by
    // setting an empty text.
    std::optional<std::string> m_saved;
};

TEST(AudioMixerTest, OpenDeviceReportsNoDeviceOnceAndKeepsPumping) {
    // Declared before the engine so that it is destroyed after it: the variable stays in place for
    // as long as the mixer lives.
    const ScopedAudioDriver driver("no-such-driver");
    LogCapture log;
    Engine engine;
    AudioMixer& mixer = engine.GetModule<AudioMixer>();
    EXPECT_FALSE(mixer.OpenDevice());
    EXPECT_FALSE(mixer.DeviceOpen());
    EXPECT_EQ(log.Count("no audio device"), 1) << log.Text();
    mixer.Play(Constant("c", 100, 0.5f), 1.0f);
    // With no device open, the engine's tick pumps the mixer itself: 800 frames, enough to end a
    // clip of 100.
    engine.Tick(1.0 / 60.0);
    EXPECT_EQ(mixer.PlayedCount(), 1u);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

TEST(AudioMixerTest, SdlsDummyDriverIsSkippedUnlessAskedForAndTheMixerPumpsItself) {
    const ScopedAudioDriver driver("dummy");
    LogCapture log;
    Engine engine;
    AudioMixer& mixer = engine.GetModule<AudioMixer>();
    // Called without DummyDriver::Open, OpenDevice turns the dummy driver down, and the log says
    // why.
    EXPECT_FALSE(mixer.OpenDevice());
    EXPECT_FALSE(mixer.DeviceOpen());
    EXPECT_EQ(log.Count("plays nowhere"), 1) << log.Text();
    const VoiceId voice = mixer.Play(Constant("c", 100, 0.5f), 1.0f);
    engine.Tick(1.0 / 60.0);  // 800 frames pumped: the clip has ended
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayedCount(), 1u);
    // The peak shows that the tick mixed real samples and did not merely move the voice to its
    // end.
    EXPECT_FLOAT_EQ(mixer.ReadMeter().peak, 0.5f);
}

// Quitting SDL's audio waits for its ALSA hotplug thread (up to 100 ms): not on the start path
// when no device opens, and at the end beside the rest of the teardown.
TEST(AudioMixerTest, TheAudioSubsystemStaysUpUntilTheMixerClosesAndQuitsOnAThread) {
    const ScopedAudioDriver driver("alsa");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no ALSA driver: " << SDL_GetError();
    // SDL counts how often a subsystem is started. The probe above has to give its own start back,
    // or the checks for zero below could not pass.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    {
        AudioMixer mixer;
        mixer.OpenDevice();  // a sound card or none: either way the subsystem stays
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        // The caller owns the returned thread and must join it; only after the join is the
        // subsystem known to be down.
        std::thread quit = mixer.CloseDeviceInBackground();
        EXPECT_FALSE(mixer.DeviceOpen());
        ASSERT_TRUE(quit.joinable());
        quit.join();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_FALSE(mixer.CloseDeviceInBackground().joinable());  // nothing left to quit
    }
    {
        AudioMixer mixer;
        mixer.OpenDevice();
        // The plain close does the same work before it returns, so there is no thread to wait for.
        mixer.CloseDevice();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

TEST(AudioMixerTest, AnOpenDeviceClosesOnThatThreadAfterTheMixerHasGone) {
    const ScopedAudioDriver driver("dummy");
    // Declared outside the block so that it outlives the mixer, which is the point of this test.
    std::thread close;
    {
        AudioMixer mixer;
        ASSERT_TRUE(mixer.OpenDevice(AudioMixer::DummyDriver::Open));
        // A looping voice is still sounding when the close begins, so the callback has work to do
        // up to that moment.
        mixer.Play(Constant("long", 48000 * 10, 0.5f), 1.0f, true);
        close = mixer.CloseDeviceInBackground();
        EXPECT_FALSE(mixer.DeviceOpen());
    }  // the device may still be open here; its callback must not reach the mixer any more
    ASSERT_TRUE(close.joinable());
    close.join();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(AudioMixerTest, OnSdlsDummyDriverTheCallbackMixes) {
    const ScopedAudioDriver driver("dummy");
    AudioMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(AudioMixer::DummyDriver::Open));
    EXPECT_TRUE(mixer.OpenDevice(AudioMixer::DummyDriver::Open));  // already open
    const VoiceId voice = mixer.Play(Constant("c", 480, 0.5f), 1.0f);
    mixer.Pump(10.0);  // with a device this only syncs: the callback does the mixing
    // The callback runs on SDL's own thread in real time, so the test polls for its result and
    // gives up after ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The meter is written after the voice's end is told, so wait for both.
    while ((mixer.IsPlaying(voice) || mixer.ReadMeter().peak < 0.5f) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayedCount(), 1u);
    EXPECT_FLOAT_EQ(mixer.ReadMeter().peak, 0.5f);
    mixer.CloseDevice();
    EXPECT_FALSE(mixer.DeviceOpen());
    // Back to pumping by hand.
    mixer.Play(Constant("d", 10, 0.5f), 1.0f);
    // With the device closed Pump mixes again: 0.01 s is 480 frames, and the second play is
    // counted.
    mixer.Pump(0.01);
    EXPECT_EQ(mixer.PlayedCount(), 2u);
}

}  // namespace
}  // namespace engine
