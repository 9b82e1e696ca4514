#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/audio/AlsaMessages.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr float kMaxGain = 16.0f;
}

AudioMixer::AudioMixer()
    : m_voices(kMaxVoices), m_pumpBuffer(static_cast<std::size_t>(kPumpChunkFrames) * kChannels) {}

AudioMixer::~AudioMixer() {
    CloseDevice();
}

// ---- device ------------------------------------------------------------------------------------

bool AudioMixer::OpenDevice(DummyDriver dummy) {
    if (m_device != 0) return true;
    // Without a sound card ALSA would print its own lines ahead of our one-line warning below.
    AlsaMessages::RouteToDebugLog();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("AudioMixer: no audio device ({}); mixing without output", SDL_GetError());
            return false;
        }
        m_ownsAudioSubsystem = true;
    }
    // SDL's dummy driver plays nowhere, yet its device would run a callback thread that sleeps
    // in steps of one buffer and must be joined at quit. Pumping here makes the same silence.
    if (const char* driver = SDL_GetCurrentAudioDriver();
        dummy == DummyDriver::Skip && driver && std::strcmp(driver, "dummy") == 0) {
        Log::Info("AudioMixer: the 'dummy' audio driver plays nowhere; mixing without output");
        if (m_ownsAudioSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_ownsAudioSubsystem = false;
        }
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;  // about 10 ms: short enough for a shot to feel instant
    want.callback = &AudioMixer::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so Mix always sees our format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Log::Warning("AudioMixer: no audio device ({}); mixing without output", SDL_GetError());
        // The subsystem stays up until the mixer closes: quitting it here would wait for SDL's
        // ALSA hotplug thread, which looks for its stop only every 100 ms, so every start on a
        // machine without a sound card would be that much later.
        return false;
    }
    Sync();  // hand over everything queued so far before the callback takes the ring
    m_device = device;
    Log::Info("AudioMixer: output on '{}' ({} Hz, {} frames a callback)", SDL_GetCurrentAudioDriver(),
              have.freq, static_cast<int>(have.samples));
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioMixer::CloseDevice() {
    CloseDeviceOnly();
    if (m_ownsAudioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_ownsAudioSubsystem = false;
    }
}

void AudioMixer::PauseDevice(bool paused) {
    if (m_device != 0) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void AudioMixer::CloseDeviceOnly() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);  // returns once the callback thread is gone
    m_device = 0;
}

std::thread AudioMixer::CloseDeviceInBackground() {
    const SDL_AudioDeviceID device = std::exchange(m_device, 0);
    const bool quit = std::exchange(m_ownsAudioSubsystem, false);
    if (device == 0 && !quit) return {};
    // Paused, the device thread no longer calls back into the mixer (SDL returns once a running
    // callback is done), so the mixer may go while SDL closes the device: ALSA's close waits two
    // buffers for the sound to drain, and the subsystem's quit for the hotplug thread.
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    auto finish = [device, quit] {
        if (device != 0) SDL_CloseAudioDevice(device);
        if (quit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    };
#if defined(__EMSCRIPTEN__)
    finish();  // a page has no threads (and no ALSA)
    return {};
#else
    return std::thread(finish);
#endif
}

void AudioMixer::DeviceCallback(void* self, std::uint8_t* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    static_cast<AudioMixer*>(self)->Mix(reinterpret_cast<float*>(stream), frames);
}

// ---- main thread -------------------------------------------------------------------------------

float AudioMixer::ClampGain(float gain) {
    if (!std::isfinite(gain)) return 0.0f;
    return std::clamp(gain, 0.0f, kMaxGain);
}

VoiceId AudioMixer::Play(const AudioClipPtr& clip, float gain, bool loop, const std::string& source) {
    if (!clip || clip->Empty()) {
        Log::Warning("AudioMixer: nothing to play ({} clip{}{})", clip ? "empty" : "no",
                     clip ? " '" + clip->Name() + "'" : std::string(),
                     source.empty() ? std::string() : " from '" + source + "'");
        return 0;
    }
    if (!std::isfinite(gain)) {
        Log::Warning("AudioMixer: gain {} for '{}' is not a number; playing it silently", gain, clip->Name());
    }
    const VoiceId id = m_nextVoice++;
    if (m_nextVoice == 0) m_nextVoice = 1;
    VoiceRecord record;
    record.clip = clip;
    record.source = source;
    record.gain = ClampGain(gain);
    record.requestTime = Engine::HasCurrent() ? Time::UnscaledNow() : 0.0;
    Command command;
    command.type = CommandType::Play;
    command.voice = id;
    command.gain = record.gain;
    command.loop = loop;
    command.clip = clip.get();
    m_records.emplace(id, std::move(record));
    Post(command);
    return id;
}

void AudioMixer::Stop(VoiceId voice) {
    auto it = m_records.find(voice);
    if (it == m_records.end() || it->second.stopAsked) return;
    it->second.stopAsked = true;
    Command command;
    command.type = CommandType::Stop;
    command.voice = voice;
    Post(command);
}

void AudioMixer::SetGain(VoiceId voice, float gain) {
    auto it = m_records.find(voice);
    if (it == m_records.end() || it->second.stopAsked) return;
    Command command;
    command.type = CommandType::SetGain;
    command.voice = voice;
    command.gain = ClampGain(gain);
    Post(command);
}

void AudioMixer::StopAll() {
    for (auto& [id, record] : m_records) record.stopAsked = true;
    Command command;
    command.type = CommandType::StopAll;
    Post(command);
}

void AudioMixer::SetMasterVolume(float volume) {
    m_masterVolume.store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f,
                         std::memory_order_relaxed);
}

bool AudioMixer::IsPlaying(VoiceId voice) {
    Sync();
    auto it = m_records.find(voice);
    return it != m_records.end() && !it->second.stopAsked;
}

std::size_t AudioMixer::PlayingCount() {
    Sync();
    return static_cast<std::size_t>(
        std::count_if(m_records.begin(), m_records.end(), [](const auto& r) { return !r.second.stopAsked; }));
}

void AudioMixer::Post(const Command& command) {
    FlushOverflow();
    // Keep order: once anything waits, later commands wait behind it.
    if (!m_overflow.empty() || !m_commands.TryPush(command)) m_overflow.push_back(command);
}

void AudioMixer::FlushOverflow() {
    while (!m_overflow.empty() && m_commands.TryPush(m_overflow.front())) m_overflow.pop_front();
}

void AudioMixer::Sync() {
    DrainNotices();
    FlushOverflow();
}

void AudioMixer::DrainNotices() {
    Notice notice;
    while (m_notices.TryPop(notice)) {
        auto it = m_records.find(notice.voice);
        if (it == m_records.end()) continue;
        if (notice.type == NoticeType::Started) {
            PlayedSound played;
            played.clip = it->second.clip->Name();
            played.source = it->second.source;
            played.volume = it->second.gain;
            played.time = static_cast<double>(notice.frame) / kSampleRate;
            played.requestTime = it->second.requestTime;
            played.voice = notice.voice;
            m_played.push_back(std::move(played));
            if (m_played.size() > kPlayedLogLimit) m_played.pop_front();
            ++m_playedCount;
        } else {
            m_records.erase(it);  // the last reference to the clip may go here, on the main thread
        }
    }
    const std::uint64_t stolen = m_stolen.load(std::memory_order_relaxed);
    if (stolen > m_stolenLogged) {
        if (m_stolenLogged == 0) {
            Log::Warning("AudioMixer: all {} voices busy; a new sound stopped the oldest one", kMaxVoices);
        }
        m_stolenLogged = stolen;
    }
}

const std::deque<PlayedSound>& AudioMixer::PlayedLog() {
    Sync();
    return m_played;
}

std::uint64_t AudioMixer::PlayedCount() {
    Sync();
    return m_playedCount;
}

void AudioMixer::ClearPlayedLog() {
    Sync();
    m_played.clear();
    m_playedCount = 0;
}

AudioMeterReading AudioMixer::ReadMeter() const {
    AudioMeterReading reading;
    reading.peak = m_meterPeak.load(std::memory_order_relaxed);
    reading.frames = m_meterFrames.load(std::memory_order_relaxed);
    const double sum = m_meterSumSquares.load(std::memory_order_relaxed);
    if (reading.frames > 0) {
        reading.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(reading.frames * kChannels)));
    }
    return reading;
}

void AudioMixer::ResetMeter() {
    m_meterPeak.store(0, std::memory_order_relaxed);
    m_meterSumSquares.store(0, std::memory_order_relaxed);
    m_meterFrames.store(0, std::memory_order_relaxed);
}

void AudioMixer::Pump(double seconds) {
    if (m_device != 0 || !(seconds > 0)) {
        Sync();
        return;
    }
    if (seconds > kMaxPumpSeconds) {
        Log::Warning("AudioMixer: asked to pump {:.1f} s at once; mixing {:.0f} s", seconds, kMaxPumpSeconds);
        seconds = kMaxPumpSeconds;
    }
    Sync();
    // Count against the total asked for, so fractions of a frame add up (three 1/144 s pumps are
    // exactly 1000 frames) instead of each call rounding down on its own.
    m_pumpSeconds += seconds;
    const auto target = static_cast<std::int64_t>(std::floor(m_pumpSeconds * kSampleRate + 1e-6));
    std::int64_t frames = target - m_pumpFrames;
    m_pumpFrames = target;
    while (frames > 0) {
        if (Silent()) {
            // Nothing plays and nothing is waiting to: what Mix would make is silence, thrown away.
            // Count it as mixed (the clock and the meter go on) without touching a sample.
            AdvanceSilence(static_cast<std::uint64_t>(frames));
            break;
        }
        const int chunk = static_cast<int>(std::min<std::int64_t>(frames, kPumpChunkFrames));
        if (m_metering) {
            Mix(m_pumpBuffer.data(), chunk);
        } else {
            Advance(chunk);
        }
        frames -= chunk;
        // Collect as we go, so a long pump never stalls on a full notice ring.
        Sync();
    }
}

void AudioMixer::Render() {
    if (m_device == 0 && m_autoPump) {
        Pump(Time::UnscaledDeltaTime());
    } else {
        Sync();
    }
}

// ---- mixing thread -----------------------------------------------------------------------------

void AudioMixer::EndVoice(Voice& voice) {
    Notice notice;
    notice.type = NoticeType::Ended;
    notice.voice = voice.id;
    notice.frame = m_mixedFrames.load(std::memory_order_relaxed);
    if (m_notices.TryPush(notice)) {
        voice = Voice{};
    } else {
        voice.endPending = true;  // silent from now on; told on a later mix
    }
}

bool AudioMixer::Apply(const Command& command) {
    switch (command.type) {
        case CommandType::Play: {
            // A start needs a notice, and stopping the oldest for it another.
            if (m_notices.FreeSlots() < 2) return false;
            Voice* slot = nullptr;
            for (Voice& v : m_voices) {
                if (v.id == 0) {
                    slot = &v;
                    break;
                }
            }
            if (!slot) {
                for (Voice& v : m_voices) {
                    if (v.endPending) continue;
                    if (!slot || v.startFrame < slot->startFrame) slot = &v;
                }
                if (!slot) return false;  // every slot waits to report its end
                m_stolen.fetch_add(1, std::memory_order_relaxed);
                EndVoice(*slot);  // room was checked above, so the slot is free now
            }
            const std::uint64_t now = m_mixedFrames.load(std::memory_order_relaxed);
            slot->id = command.voice;
            slot->clip = command.clip;
            slot->position = 0;
            slot->step = static_cast<double>(command.clip->SampleRate()) / kSampleRate;
            slot->startFrame = now;
            slot->gain = command.gain;
            slot->loop = command.loop;
            slot->endPending = false;
            Notice notice;
            notice.type = NoticeType::Started;
            notice.voice = command.voice;
            notice.frame = now;
            m_notices.TryPush(notice);
            return true;
        }
        case CommandType::Stop:
            if (m_notices.FreeSlots() < 1) return false;
            for (Voice& v : m_voices) {
                if (v.id == command.voice && !v.endPending) EndVoice(v);
            }
            return true;
        case CommandType::SetGain:
            for (Voice& v : m_voices) {
                if (v.id == command.voice) v.gain = command.gain;
            }
            return true;
        case CommandType::StopAll:
            for (Voice& v : m_voices) {
                if (v.id != 0 && !v.endPending) EndVoice(v);
            }
            return true;
    }
    return true;
}

void AudioMixer::TakeCommands() {
    // Ends that found no room last time go first, so the main side hears them in order.
    for (Voice& v : m_voices) {
        if (v.endPending) EndVoice(v);
    }
    while (const Command* command = m_commands.Peek()) {
        if (!Apply(*command)) break;  // no room for notices: the rest waits for the main thread
        Command done;
        m_commands.TryPop(done);
    }
}

void AudioMixer::RenderVoice(Voice& voice, float* out, int frames) {
    const AudioClip& clip = *voice.clip;
    const std::vector<float>& samples = clip.Samples();
    const auto length = static_cast<double>(clip.Frames());
    const std::size_t last = clip.Frames() - 1;
    const bool stereo = clip.Channels() == 2;
    const float gain = voice.gain;
    double position = voice.position;
    for (int i = 0; i < frames; ++i) {
        if (position >= length) {
            if (!voice.loop) {
                EndVoice(voice);
                return;
            }
            position = std::fmod(position, length);
        }
        const auto index = static_cast<std::size_t>(position);
        const auto frac = static_cast<float>(position - static_cast<double>(index));
        // Linear interpolation toward the next frame (the first again when looping, silence at the end).
        std::size_t next = index + 1;
        const bool hasNext = next <= last || voice.loop;
        if (next > last) next = 0;
        if (stereo) {
            const float l0 = samples[index * 2];
            const float r0 = samples[index * 2 + 1];
            const float l1 = hasNext ? samples[next * 2] : 0.0f;
            const float r1 = hasNext ? samples[next * 2 + 1] : 0.0f;
            out[i * 2] += (l0 + (l1 - l0) * frac) * gain;
            out[i * 2 + 1] += (r0 + (r1 - r0) * frac) * gain;
        } else {
            const float s0 = samples[index];
            const float s1 = hasNext ? samples[next] : 0.0f;
            const float s = (s0 + (s1 - s0) * frac) * gain;
            out[i * 2] += s;
            out[i * 2 + 1] += s;
        }
        position += voice.step;
    }
    voice.position = position;
    // A voice that reached its last frame exactly ends now rather than one mix later.
    if (!voice.loop && position >= length) EndVoice(voice);
}

bool AudioMixer::Silent() const {
    if (m_commands.ApproxSize() != 0) return false;
    for (const Voice& v : m_voices) {
        if (v.id != 0) return false;
    }
    return true;
}

void AudioMixer::AdvanceSilence(std::uint64_t frames) {
    // The meter of silence: peak and sum of squares stay, the window grows.
    m_meterFrames.fetch_add(frames, std::memory_order_relaxed);
    m_mixedFrames.fetch_add(frames, std::memory_order_relaxed);
}

void AudioMixer::AdvanceVoice(Voice& voice, int frames) {
    const auto length = static_cast<double>(voice.clip->Frames());
    double position = voice.position;
    if (!voice.loop && voice.step == 1.0 && position == std::floor(position)) {
        // Whole frames one at a time (a clip at the output rate): exact in closed form.
        if (position >= length) return EndVoice(voice);
        const double left = length - position;  // frames until the end, a whole number
        if (left < static_cast<double>(frames)) return EndVoice(voice);
        position += static_cast<double>(frames);
    } else {
        for (int i = 0; i < frames; ++i) {
            if (position >= length) {
                if (!voice.loop) {
                    EndVoice(voice);
                    return;
                }
                position = std::fmod(position, length);
            }
            position += voice.step;
        }
    }
    voice.position = position;
    if (!voice.loop && position >= length) EndVoice(voice);
}

void AudioMixer::Advance(int frames) {
    if (frames <= 0) return;
    TakeCommands();
    if (Silent()) {
        AdvanceSilence(static_cast<std::uint64_t>(frames));
        return;
    }
    for (Voice& v : m_voices) {
        if (v.id != 0 && !v.endPending) AdvanceVoice(v, frames);
    }
    AdvanceSilence(static_cast<std::uint64_t>(frames));
}

void AudioMixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    TakeCommands();
    std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    if (Silent()) {
        AdvanceSilence(static_cast<std::uint64_t>(frames));
        return;
    }
    for (Voice& v : m_voices) {
        if (v.id != 0 && !v.endPending) RenderVoice(v, out, frames);
    }
    const float master = m_masterVolume.load(std::memory_order_relaxed);
    float peak = 0;
    double sumSquares = 0;
    const int count = frames * kChannels;
    for (int i = 0; i < count; ++i) {
        const float s = std::clamp(out[i] * master, -1.0f, 1.0f);
        out[i] = s;
        peak = std::max(peak, std::fabs(s));
        sumSquares += static_cast<double>(s) * s;
    }
    float seen = m_meterPeak.load(std::memory_order_relaxed);
    while (peak > seen && !m_meterPeak.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
    // A loop, not fetch_add: libc++ 14 (the web build's) has no floating-point fetch_add.
    double sum = m_meterSumSquares.load(std::memory_order_relaxed);
    while (!m_meterSumSquares.compare_exchange_weak(sum, sum + sumSquares, std::memory_order_relaxed)) {
    }
    m_meterFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    m_mixedFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

}  // namespace engine
