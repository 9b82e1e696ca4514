#pragma once
// Small clips with known samples for mixer and source tests.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace test {

inline engine::AudioClipPtr Clip(const std::string& name, std::vector<float> samples, int channels = 1,
                                 int rate = engine::AudioMixer::kSampleRate) {
    return std::make_shared<const engine::AudioClip>(name, std::move(samples), channels, rate);
}

/// `frames` mono frames all at `value`.
inline engine::AudioClipPtr Constant(const std::string& name, std::size_t frames, float value,
                                     int rate = engine::AudioMixer::kSampleRate) {
    return Clip(name, std::vector<float>(frames, value), 1, rate);
}

/// Mixes `frames` and returns the interleaved stereo output.
inline std::vector<float> MixFrames(engine::AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * engine::AudioMixer::kChannels, 123.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

}  // namespace test
