#pragma once
// The mixer: sums the playing voices into float stereo at kSampleRate.
//
// Two threads. The main thread asks (Play, Stop, SetGain, StopAll) and reads (IsPlaying, the
// played-log, the meter); the mixing thread runs Mix. They talk only through two lock-free rings:
// commands from the main thread, and notices (a voice started, a voice ended) back from the
// mixer. Mix never locks, waits or allocates; a clip stays alive on the main side until the
// mixer says its voice ended, so no clip is freed on the mixing thread.
//
// The mixing thread is SDL's audio callback after OpenDevice. Without a device (headless runs,
// tests, no sound card) the mixer pumps itself: each frame Render() mixes the frame's unscaled
// seconds and throws the samples away, so voices still start, end, count and show on the meter.
//
// It is an engine module: Engine::Current().GetModule<AudioMixer>().

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SpscRing.h"
#include "engine/core/Engine.h"

namespace engine {

/// A voice of the mixer; 0 is never a voice.
using VoiceId = std::uint32_t;

/// One entry of the played-log: a voice the mixer started.
struct PlayedSound {
    std::string clip;
    /// Name of the object whose audio source asked, empty when the mixer was called directly.
    std::string source;
    /// Gain the voice was asked at (source volume x volume scale; 0 when muted or at volume 0).
    float volume = 0;
    /// Mixer clock (seconds of output mixed) when the voice started.
    double time = 0;
    /// Unscaled engine seconds when the main thread asked (0 with no engine).
    double requestTime = 0;
    VoiceId voice = 0;
};

/// Level of the mixed output (after master volume and clipping) since the last reset.
struct AudioMeterReading {
    float peak = 0;
    float rms = 0;
    std::uint64_t frames = 0;
};

class AudioMixer final : public EngineModule {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    /// Voices mixed at once; a play beyond this stops the oldest voice.
    static constexpr int kMaxVoices = 32;
    /// Entries kept in the played-log (the oldest go first); PlayedCount() keeps counting.
    static constexpr std::size_t kPlayedLogLimit = 4096;
    /// Longest stretch one Pump mixes; a longer one is cut with a log line.
    static constexpr double kMaxPumpSeconds = 60.0;

    /// No device: it pumps itself until OpenDevice succeeds.
    AudioMixer();
    /// Closes the device first, which waits for a running callback to return.
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// What OpenDevice does on SDL's dummy driver, which plays nowhere: skip it (the game: the
    /// mixer pumps itself, with no callback thread to join at quit) or open it like a sound card
    /// (tests of the callback path).
    enum class DummyDriver { Skip, Open };
    /// Main thread. Opens SDL's default output (float stereo at kSampleRate; SDL converts for the
    /// hardware) and starts mixing on its callback. False, with one log line, when there is no
    /// device or only a skipped dummy driver; the mixer then keeps pumping itself. True when
    /// already open.
    bool OpenDevice(DummyDriver dummy = DummyDriver::Skip);
    /// Main thread. Stops the callback and returns to self-pumping; voices carry on there. Also
    /// quits SDL's audio subsystem when OpenDevice started it.
    void CloseDevice();
    /// Main thread, at the end of a run: stops the callback now and returns a thread that closes
    /// the device and quits SDL's audio subsystem, so the rest of the teardown (the mixer
    /// included) goes on meanwhile: SDL's ALSA backend waits ~20 ms for a closing device to drain
    /// and up to 100 ms for its hotplug thread. Join it before SDL's video quits and before
    /// another OpenDevice. Not joinable when there is nothing left to close.
    [[nodiscard]] std::thread CloseDeviceInBackground();
    /// Main thread. True while SDL's callback does the mixing.
    bool DeviceOpen() const { return m_device != 0; }
    /// Main thread. Holds the device's sound where it is (true) or lets it go on (false), for a
    /// game that pauses while its window is away; without a device nothing mixes between frames
    /// anyway.
    void PauseDevice(bool paused);

    /// Main thread. Starts `clip` at `gain` (clamped to [0, 16]; 0 plays silently and still
    /// counts as played). `source` names the asker in the played-log. An empty or null clip
    /// starts nothing (log line) and returns 0.
    VoiceId Play(const AudioClipPtr& clip, float gain, bool loop = false, const std::string& source = {});
    /// Main thread. Ends a voice; unknown or finished ids are ignored.
    void Stop(VoiceId voice);
    /// Main thread. Changes a playing voice's gain (same clamp as Play).
    void SetGain(VoiceId voice, float gain);
    /// Main thread. Ends every voice.
    void StopAll();
    /// Any thread. Gain applied to the whole output, clamped to [0, 1]; takes effect on the next mix.
    void SetMasterVolume(float volume);
    /// Any thread. The value last set (1 at first).
    float MasterVolume() const { return m_masterVolume.load(std::memory_order_relaxed); }

    /// Main thread. True from Play until the mixer reports the voice's end or Stop is asked.
    bool IsPlaying(VoiceId voice);
    /// Main thread. Voices asked for and not yet ended.
    std::size_t PlayingCount();

    /// The mixing thread: the device callback, or, while no device is open, whoever calls it;
    /// never two threads at once. Overwrites `out` with `frames` interleaved stereo frames.
    /// Takes the queued commands first. Never locks, waits or allocates.
    void Mix(float* out, int frames);

    /// Main thread, no device: mixes `seconds` of output and discards it. With a device open it
    /// only syncs. Fractions of a frame carry over to the next call.
    void Pump(double seconds);
    /// When on (the default) the engine's Render step pumps the frame's unscaled seconds while no
    /// device is open. Tests that pump by hand turn it off.
    void SetAutoPump(bool on) { m_autoPump = on; }
    /// Main thread. Without a device the pumped samples go nowhere but to the meter. With
    /// metering off (it is on at first) a pump only moves the voices on: they start, end, count
    /// and keep the clock exactly as when mixed, and the meter reads silence. A run that no one
    /// hears or measures (the level validator) turns it off. No effect while a device is open.
    void SetMetering(bool on) { m_metering = on; }
    bool Metering() const { return m_metering; }

    /// Main thread. Sends commands that waited for room and collects the mixer's notices. Every
    /// query below does this first.
    void Sync();

    /// Main thread. What the mixer started, oldest first (at most kPlayedLogLimit entries).
    const std::deque<PlayedSound>& PlayedLog();
    /// Main thread. Voices started since the mixer was made (or the log last cleared).
    std::uint64_t PlayedCount();
    /// Main thread. Empties the log and restarts PlayedCount from 0.
    void ClearPlayedLog();

    /// Any thread. Output level since the last ResetMeter. Read while the callback runs, the
    /// three values may come from slightly different moments.
    AudioMeterReading ReadMeter() const;
    /// Any thread. Starts a new metering window.
    void ResetMeter();
    /// Any thread. Seconds of output mixed so far.
    double MixerTime() const {
        return static_cast<double>(m_mixedFrames.load(std::memory_order_relaxed)) / kSampleRate;
    }
    /// Any thread. Plays that found every voice busy and stopped the oldest.
    std::uint64_t StolenCount() const { return m_stolen.load(std::memory_order_relaxed); }

    /// The engine's end-of-frame step: pumps (see SetAutoPump) or syncs.
    void Render() override;

private:
    /// Stops the callback, keeping SDL's audio subsystem.
    void CloseDeviceOnly();
    enum class CommandType : std::uint8_t { Play, Stop, SetGain, StopAll };
    struct Command {
        CommandType type = CommandType::Play;
        bool loop = false;
        VoiceId voice = 0;
        float gain = 0;
        const AudioClip* clip = nullptr;
    };
    enum class NoticeType : std::uint8_t { Started, Ended };
    struct Notice {
        NoticeType type = NoticeType::Started;
        VoiceId voice = 0;
        std::uint64_t frame = 0;
    };
    // Mixing-thread state of one voice slot.
    struct Voice {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        double position = 0;  // frames into the clip
        double step = 1;      // clip frames per output frame
        std::uint64_t startFrame = 0;
        float gain = 0;
        bool loop = false;
        bool endPending = false;  // ended, waiting for room to say so
    };
    // Main-thread record of a voice until its end notice.
    struct VoiceRecord {
        AudioClipPtr clip;
        std::string source;
        float gain = 0;
        double requestTime = 0;
        bool stopAsked = false;
    };

    static constexpr std::size_t kCommandCapacity = 4096;
    static constexpr std::size_t kNoticeCapacity = 8192;
    static constexpr int kPumpChunkFrames = 1024;

    static void DeviceCallback(void* self, std::uint8_t* stream, int bytes);
    static float ClampGain(float gain);
    void Post(const Command& command);
    void FlushOverflow();
    void DrainNotices();

    // Mixing thread.
    void TakeCommands();
    bool Apply(const Command& command);
    void EndVoice(Voice& voice);
    void RenderVoice(Voice& voice, float* out, int frames);
    /// Moves `frames` on without a sample: Mix's voice bookkeeping, for a pump with metering off.
    void Advance(int frames);
    /// RenderVoice's walk through the clip without reading it: ends the voice at the same frame.
    void AdvanceVoice(Voice& voice, int frames);
    /// No voice and no command waiting (mixing thread).
    bool Silent() const;
    /// Counts `frames` of silence as mixed (mixing thread).
    void AdvanceSilence(std::uint64_t frames);

    // Mixing thread only.
    std::vector<Voice> m_voices;
    // Shared, lock-free.
    SpscRing<Command, kCommandCapacity> m_commands;
    SpscRing<Notice, kNoticeCapacity> m_notices;
    std::atomic<float> m_masterVolume{1.0f};
    std::atomic<std::uint64_t> m_mixedFrames{0};
    std::atomic<std::uint64_t> m_stolen{0};
    std::atomic<float> m_meterPeak{0};
    std::atomic<double> m_meterSumSquares{0};
    std::atomic<std::uint64_t> m_meterFrames{0};
    // Main thread only.
    std::deque<Command> m_overflow;  // commands that found the ring full, in order
    std::unordered_map<VoiceId, VoiceRecord> m_records;
    std::deque<PlayedSound> m_played;
    std::uint64_t m_playedCount = 0;
    VoiceId m_nextVoice = 1;
    std::vector<float> m_pumpBuffer;
    double m_pumpSeconds = 0;       // everything Pump was asked to mix
    std::int64_t m_pumpFrames = 0;  // frames Pump has mixed
    bool m_autoPump = true;
    bool m_metering = true;
    std::uint32_t m_device = 0;
    bool m_ownsAudioSubsystem = false;  // from OpenDevice until the mixer closes, device or not
    std::uint64_t m_stolenLogged = 0;
};

}  // namespace engine
