#pragma once
// A synthesized sound as data: layers of tones and noise, each with its own timing, envelope and
// pitch slide, summed into one mono clip. Content writes and tunes these in code without touching
// the synthesizer.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Envelope.h"

namespace engine {

enum class Waveform : std::uint8_t {
    Sine,
    Square,
    Saw,
    Triangle,
    /// White noise; the layer's frequency is not used.
    Noise,
    /// White noise through a one-pole low-pass whose cutoff is the layer's frequency (and slides
    /// with it), level-matched to white noise: rumble, wind, explosions.
    LowNoise,
};

/// How the frequency moves from `frequency` to `endFrequency` over the layer.
enum class PitchSlide : std::uint8_t {
    /// Equal Hz each second.
    Linear,
    /// Equal musical intervals each second (how a falling pitch sounds natural).
    Exponential,
};

struct SynthLayer {
    Waveform wave = Waveform::Sine;
    /// Hz at the layer's start (the cutoff for LowNoise).
    float frequency = 440.0f;
    /// Hz at the layer's end (note held plus release).
    float endFrequency = 440.0f;
    PitchSlide slide = PitchSlide::Exponential;
    /// Seconds after the sound begins.
    float start = 0.0f;
    /// Seconds the note is held; the envelope's release follows.
    float duration = 0.2f;
    Envelope envelope;
    float gain = 1.0f;
    /// Share of each cycle a square wave spends high (0..1).
    float duty = 0.5f;
};

struct SynthRecipe {
    /// Becomes the clip's name (and shows in the played-log).
    std::string name;
    std::vector<SynthLayer> layers;
    /// Applied to the sum of the layers.
    float gain = 1.0f;
    /// Noise seed, so a recipe sounds the same on every run.
    std::uint32_t seed = 1;
};

}  // namespace engine
