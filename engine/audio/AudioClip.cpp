/*
 * Turns WAV data into float clips and writes clips back as 16-bit WAV. Both loaders wrap their
 * source in an SDL_RWops and share DecodeWav, which lets SDL parse and convert the data and then
 * hands the samples to the constructor. The constructor stores samples only after all its checks
 * pass, so a clip is either completely filled or empty. Failures are logged and yield an empty
 * clip or false.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : m_name(std::move(name)) {
    // Checked before the remainder below, which would divide by zero for 0 channels. Each early
    // return leaves the default channel count and rate in place, so an empty clip still answers
    // Frames and Length with 0.
    if (channels < 1 || channels > kMaxChannels) {
        Log::Error("AudioClip '{}': {} channels (1 or 2 supported); the clip is empty", m_name, channels);
        return;
    }
    if (sampleRate <= 0) {
        Log::Error("AudioClip '{}': sample rate {} Hz is not positive; the clip is empty", m_name,
                   sampleRate);
        return;
    }
    // For example, 5 samples in 2 channels would leave half a frame at the end.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip '{}': {} samples is not a whole number of {}-channel frames; the clip is empty",
                   m_name, samples.size(), channels);
        return;
    }
    // One NaN would pass through the mixer's interpolation and sum into the output, where clamping
    // does not remove it.
    const auto bad = std::find_if(samples.begin(), samples.end(), [](float s) { return !std::isfinite(s); });
    if (bad != samples.end()) {
        Log::Error("AudioClip '{}': sample {} is not a finite number; the clip is empty", m_name,
                   bad - samples.begin());
        return;
    }
    m_samples = std::move(samples);
    m_channels = channels;
    m_sampleRate = sampleRate;
}

float AudioClip::Peak() const {
    float peak = 0;
    for (float s : m_samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

namespace {

// Decodes a WAV stream (SDL closes `rw`) and converts it to float at the mixer's rate.
AudioClip DecodeWav(const std::string& name, SDL_RWops* rw) {
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    // The 1 makes SDL close `rw` on failure as well, so no path here closes it. On success `data`
    // belongs to SDL's allocator, and every later return must release it with SDL_FreeWAV first.
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &data, &bytes)) {
        Log::Error("AudioClip: '{}' is not a readable WAV file ({}); the clip is empty", name,
                   SDL_GetError());
        return AudioClip(name, {}, 1, AudioMixer::kSampleRate);
    }
    // Mono stays at 1 channel and stereo at 2; a 6-channel file is converted down to 2.
    const int outChannels = std::min<int>(wav.channels, AudioClip::kMaxChannels);
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(outChannels), AudioMixer::kSampleRate) < 0) {
        Log::Error(
            "AudioClip: WAV file '{}' ({} channels, {} Hz) cannot be converted ({}); the clip is empty", name,
            static_cast<int>(wav.channels), wav.freq, SDL_GetError());
        SDL_FreeWAV(data);
        return AudioClip(name, {}, 1, AudioMixer::kSampleRate);
    }
    std::vector<float> samples;
    if (cvt.needed) {
        cvt.len = static_cast<int>(bytes);
        // SDL converts in place, so the buffer needs room for the largest stage, which len_mult
        // gives. Going from 16-bit to float alone doubles the size: 1000 bytes in need at least
        // 2000.
        std::vector<Uint8> work(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(work.data(), data, bytes);
        cvt.buf = work.data();
        if (SDL_ConvertAudio(&cvt) < 0) {
            Log::Error("AudioClip: converting WAV file '{}' failed ({}); the clip is empty", name,
                       SDL_GetError());
            SDL_FreeWAV(data);
            return AudioClip(name, {}, 1, AudioMixer::kSampleRate);
        }
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(outChannels);
        // len_cvt is the byte count after conversion. The division drops a partial frame, so the
        // constructor's whole-frame check holds: 8004 bytes of stereo at 8 bytes a frame give 1000
        // frames, or 2000 samples.
        const std::size_t frames = static_cast<std::size_t>(cvt.len_cvt) / frameBytes;
        samples.resize(frames * static_cast<std::size_t>(outChannels));
        std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    } else {
        // Already float at the mixer's rate with a channel count we keep.
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(outChannels);
        // Divides before multiplying, again to cut a partial frame: 20 stereo bytes give 2 frames,
        // so 4 samples.
        samples.resize(bytes / frameBytes * static_cast<std::size_t>(outChannels));
        std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    }
    SDL_FreeWAV(data);
    if (samples.empty()) {
        Log::Warning("AudioClip: WAV file '{}' holds no samples; the clip is empty", name);
    }
    // Float WAV files may carry NaN or infinities; the clip constructor refuses those with a log line.
    return AudioClip(name, std::move(samples), outChannels, AudioMixer::kSampleRate);
}

// WAV numbers are little-endian. Shifting the bytes out gives that order on any host: 0x01020304
// is written as 04 03 02 01.
void PutU32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    out.write(b, 4);
}

void PutU16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
    out.write(b, 2);
}

}  // namespace

AudioClip AudioClip::LoadWav(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        Log::Error("AudioClip: cannot open WAV file '{}' ({}); the clip is empty", path, SDL_GetError());
        return AudioClip(path, {}, 1, AudioMixer::kSampleRate);
    }
    return DecodeWav(path, rw);
}

AudioClip AudioClip::LoadWavFromMemory(const std::string& name, const void* data, std::size_t size) {
    // The upper bound is there because SDL_RWFromConstMem takes the size as an int. SDL reads the
    // caller's bytes in place, but decoding finishes before this returns, so they need to live
    // only for the call.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error("AudioClip: '{}' is not a readable WAV file ({} bytes); the clip is empty", name, size);
        return AudioClip(name, {}, 1, AudioMixer::kSampleRate);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        Log::Error("AudioClip: cannot read WAV data '{}' ({}); the clip is empty", name, SDL_GetError());
        return AudioClip(name, {}, 1, AudioMixer::kSampleRate);
    }
    return DecodeWav(name, rw);
}

bool AudioClip::SaveWav(const std::string& path) const {
    if (Empty()) {
        Log::Error("AudioClip '{}': nothing to write to '{}' (the clip is empty)", m_name, path);
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("AudioClip '{}': cannot write WAV file '{}'", m_name, path);
        return false;
    }
    const auto channels = static_cast<std::uint16_t>(m_channels);
    const auto dataBytes = static_cast<std::uint32_t>(m_samples.size() * sizeof(std::int16_t));
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 4 bytes of WAVE, 24 of format chunk and 8
    // of data header, then the samples. 100 stereo frames hold 400 bytes, so 436 is written.
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);  // integer PCM
    PutU16(out, channels);
    PutU32(out, static_cast<std::uint32_t>(m_sampleRate));
    // Bytes per second, followed by bytes per frame: 48000 Hz stereo gives 192000 and 4.
    PutU32(out, static_cast<std::uint32_t>(m_sampleRate) * channels * 2);
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (float s : m_samples) {
        // Without the clamp a sample of 1.5 would round to 49151, beyond what 16 bits hold.
        // Scaling by 32767 keeps both sides even: 1 and -1 become 32767 and -32767.
        const float c = std::clamp(s, -1.0f, 1.0f);
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    // Pushes out buffered bytes now, so that a failed write, such as on a full disk, shows in the
    // stream state before success is reported.
    out.flush();
    if (!out) {
        Log::Error("AudioClip '{}': writing WAV file '{}' failed", m_name, path);
        return false;
    }
    return true;
}

}  // namespace engine
