#pragma once
// Sound data: interleaved float PCM samples (mono or stereo) at a sample rate, with a name for
// logs and the played-log. A clip never changes once made, so the mixer thread reads it freely
// while the main thread holds it through AudioClipPtr.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
/// How game code and the mixer share a clip: the mixer keeps its clip alive while a voice plays.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int kMaxChannels = 2;

    /// An empty clip (no frames); playing it does nothing.
    AudioClip() = default;
    /// Takes interleaved `samples` with `channels` (1 or 2) at `sampleRate` Hz. A bad shape
    /// (other channel counts, a rate at or below zero, a sample count that is not a whole number
    /// of frames, non-finite samples) logs one line naming the clip and leaves it empty.
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

    /// Reads a WAV file (any encoding SDL reads) and converts it to float at the mixer's rate,
    /// keeping mono as mono and folding more channels down to stereo. A missing or malformed
    /// file logs one line naming it and gives an empty clip named after the file.
    static AudioClip LoadWav(const std::string& path);
    /// The same from bytes in memory; `name` is used for the clip and in the log line.
    static AudioClip LoadWavFromMemory(const std::string& name, const void* data, std::size_t size);
    /// Writes the clip as 16-bit PCM WAV (samples clamped to [-1, 1]). False, with a log line,
    /// when the clip is empty or the file cannot be written.
    bool SaveWav(const std::string& path) const;

    /// For logs and the played-log; a loaded clip is named after its file.
    const std::string& Name() const { return m_name; }
    /// 1 or 2.
    int Channels() const { return m_channels; }
    /// Hz; the mixer resamples clips at other rates as it plays them.
    int SampleRate() const { return m_sampleRate; }
    /// Frames (one sample per channel each).
    std::size_t Frames() const {
        return m_channels > 0 ? m_samples.size() / static_cast<std::size_t>(m_channels) : 0;
    }
    /// Length in seconds.
    double Length() const { return m_sampleRate > 0 ? static_cast<double>(Frames()) / m_sampleRate : 0.0; }
    /// True for a clip with no frames (a failed load, a bad shape); playing it does nothing.
    bool Empty() const { return Frames() == 0; }
    /// Interleaved samples, Frames() * Channels() of them.
    const std::vector<float>& Samples() const { return m_samples; }
    /// Sample of `channel` in `frame`; both must be in range.
    float Sample(std::size_t frame, int channel) const {
        return m_samples[frame * static_cast<std::size_t>(m_channels) + static_cast<std::size_t>(channel)];
    }
    /// Largest absolute sample.
    float Peak() const;

private:
    std::string m_name;
    std::vector<float> m_samples;
    int m_channels = 1;
    int m_sampleRate = 48000;
};

}  // namespace engine
