/*
 * Turns a recipe of layers into an audio clip with one sample per frame. Render works on corrected
 * copies of the layers, sizes one buffer by the latest layer end, adds each layer into it, then
 * applies the recipe gain and scales down a result that is too loud. The oscillator state, filter
 * state and noise generator start afresh for each layer, so layers affect each other only through
 * the sum and that final scaling.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool IsTone(Waveform wave) {
    return wave != Waveform::Noise && wave != Waveform::LowNoise;
}

// Small, fast and the same everywhere, unlike the shared random source: a recipe must sound the
// same on every run and every machine.
struct XorShift32 {
    std::uint32_t state;
    // A state of 0 would stay 0 through every shift and xor, so a zero seed is swapped for a fixed
    // nonzero one.
    explicit XorShift32(std::uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}
    float Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state linearly: 0x80000000 gives 0, 0xC0000000 gives 0.5.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Replaces a value outside [lo, hi] (or not a number) by the nearest sound one, with a log line.
void Fix(float& value, float lo, float hi, float fallback, const std::string& recipe, std::size_t layer,
         const char* what) {
    if (std::isfinite(value) && value >= lo && value <= hi) return;
    // Infinities take the fallback too, not the nearer bound: an infinite duration becomes 0,
    // while one merely too long becomes kMaxSeconds.
    const float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
    Log::Warning("Synth: recipe '{}' layer {}: {} {} is out of range [{}, {}]; using {}", recipe, layer, what,
                 value, lo, hi, fixed);
    value = fixed;
}

SynthLayer Sanitized(SynthLayer layer, const std::string& recipe, std::size_t index, int sampleRate) {
    const float nyquist = static_cast<float>(sampleRate) / 2.0f;
    const float kLong = Synth::kMaxSeconds;
    Fix(layer.start, 0, kLong, 0, recipe, index, "start");
    Fix(layer.duration, 0, kLong, 0, recipe, index, "duration");
    Fix(layer.envelope.attack, 0, kLong, 0, recipe, index, "attack");
    Fix(layer.envelope.decay, 0, kLong, 0, recipe, index, "decay");
    Fix(layer.envelope.sustain, 0, 1, 0, recipe, index, "sustain");
    Fix(layer.envelope.release, 0, kLong, 0, recipe, index, "release");
    Fix(layer.gain, 0, 16, 0, recipe, index, "gain");
    Fix(layer.duty, 0, 1, 0.5f, recipe, index, "duty");
    // White noise never reads a frequency, so its values are left alone without a log line.
    // LowNoise does need them, for its filter.
    if (layer.wave != Waveform::Noise) {
        Fix(layer.frequency, 1, nyquist, 440, recipe, index, "frequency");
        // Must follow the frequency fix, because the fallback is the corrected start frequency,
        // which means no slide.
        Fix(layer.endFrequency, 1, nyquist, layer.frequency, recipe, index, "endFrequency");
    }
    return layer;
}

// Length passes layers that have not been through Sanitized, so negative parts count as 0 here.
// With 0 as the first argument, std::max also turns a NaN into 0.
float LayerEnd(const SynthLayer& layer) {
    return std::max(0.0f, layer.start) + std::max(0.0f, layer.duration) +
           std::max(0.0f, layer.envelope.release);
}

}  // namespace

float Synth::Oscillator(Waveform wave, double phase, float duty) {
    // Phase is in cycles and only its fraction matters; floor makes negative phases wrap upward,
    // so -0.25 becomes 0.75.
    const auto p = static_cast<float>(phase - std::floor(phase));
    switch (wave) {
        case Waveform::Sine:
            return std::sin(2.0f * std::numbers::pi_v<float> * p);
        case Waveform::Square:
            return p < duty ? 1.0f : -1.0f;
        case Waveform::Saw:
            // Starts at 0 rising, wraps from 1 to -1 halfway.
            return p < 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
        case Waveform::Triangle:
            if (p < 0.25f) return 4.0f * p;
            if (p < 0.75f) return 2.0f - 4.0f * p;
            return 4.0f * p - 4.0f;
        case Waveform::Noise:
        case Waveform::LowNoise:
            return 0.0f;
    }
    return 0.0f;
}

float Synth::SlideFrequency(PitchSlide slide, float from, float to, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    // Equal steps of u multiply the frequency by equal ratios: from 200 to 800, u = 0.5 gives 400,
    // where the linear slide gives 500. An end at or below 0 has no usable ratio and falls through
    // to linear.
    if (slide == PitchSlide::Exponential && from > 0 && to > 0) return from * std::pow(to / from, u);
    return from + (to - from) * u;
}

float Synth::Length(const SynthRecipe& recipe) {
    float end = 0;
    for (const SynthLayer& layer : recipe.layers) end = std::max(end, LayerEnd(layer));
    return std::min(end, kMaxSeconds);
}

AudioClip Synth::Render(const SynthRecipe& recipe, int sampleRate) {
    if (sampleRate <= 0) {
        Log::Warning("Synth: recipe '{}': sample rate {} is not positive; using {}", recipe.name, sampleRate,
                     AudioMixer::kSampleRate);
        sampleRate = AudioMixer::kSampleRate;
    }
    if (recipe.layers.empty()) {
        Log::Warning("Synth: recipe '{}' has no layers; the clip is empty", recipe.name);
        return AudioClip(recipe.name, {}, 1, sampleRate);
    }
    std::vector<SynthLayer> layers;
    layers.reserve(recipe.layers.size());
    float end = 0;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        layers.push_back(Sanitized(recipe.layers[i], recipe.name, i, sampleRate));
        end = std::max(end, LayerEnd(layers.back()));
    }
    if (end > kMaxSeconds) {
        Log::Warning("Synth: recipe '{}' lasts {:.2f} s; cut to {:.0f} s", recipe.name, end, kMaxSeconds);
        end = kMaxSeconds;
    }
    const auto rate = static_cast<double>(sampleRate);
    // Rounded up so that a fraction of a frame at the end still gets a sample.
    const auto total = static_cast<std::size_t>(std::ceil(static_cast<double>(end) * rate));
    std::vector<float> out(total, 0.0f);

    for (std::size_t index = 0; index < layers.size(); ++index) {
        const SynthLayer& layer = layers[index];
        const float length = layer.duration + layer.envelope.release;
        const auto first = static_cast<std::size_t>(std::llround(static_cast<double>(layer.start) * rate));
        const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(length) * rate));
        // The layer index goes into the seed so that noise layers of one recipe get different
        // sequences instead of doubling the same one.
        XorShift32 noise(recipe.seed * 2654435761u + static_cast<std::uint32_t>(index) * 40503u + 1u);
        double phase = 0;
        float lowPassed = 0;
        // The check against total is needed even without a cut, since start and length round
        // separately: a start of 10.5 frames and a length of 5.2 give first 11 and 6 frames,
        // reaching 17, while total is 16.
        for (std::size_t i = 0; i < frames && first + i < total; ++i) {
            const float t = static_cast<float>(static_cast<double>(i) / rate);
            const float level = layer.envelope.Level(t, layer.duration) * layer.gain;
            // The slide spans duration plus release, so the pitch is still moving while the note
            // fades.
            const float frequency = SlideFrequency(layer.slide, layer.frequency, layer.endFrequency,
                                                   length > 0 ? t / length : 0.0f);
            float sample = 0;
            if (IsTone(layer.wave)) {
                sample = Oscillator(layer.wave, phase, layer.duty);
                // Phase accumulates frame by frame, so a changing frequency bends the wave without
                // a jump; 480 Hz at 48000 adds 0.01 a frame. Wrapping keeps the number small and
                // its precision steady.
                phase += static_cast<double>(frequency) / rate;
                phase -= std::floor(phase);
            } else if (layer.wave == Waveform::Noise) {
                sample = noise.Next();
            } else {
                // One-pole low-pass; its output variance is a/(2-a) of the input's, so scale back
                // up to keep the layer's gain meaning the same as for white noise.
                const float a = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * frequency /
                                                static_cast<float>(sampleRate));
                lowPassed += a * (noise.Next() - lowPassed);
                sample = lowPassed * std::sqrt((2.0f - a) / a);
            }
            out[first + i] += sample * level;
        }
    }

    float gain = recipe.gain;
    // No upper limit is needed here, as the peak scaling below brings down whatever a large gain
    // produces.
    if (!std::isfinite(gain) || gain < 0) {
        Log::Warning("Synth: recipe '{}': gain {} is out of range; using 1", recipe.name, gain);
        gain = 1.0f;
    }
    float peak = 0;
    for (float& s : out) {
        s *= gain;
        peak = std::max(peak, std::fabs(s));
    }
    // One factor for the whole clip keeps the balance between its parts, unlike clipping single
    // samples: a peak at twice kCeiling halves everything. Quieter clips are not raised.
    if (peak > kCeiling) {
        const float scale = kCeiling / peak;
        for (float& s : out) s *= scale;
    }
    return AudioClip(recipe.name, std::move(out), 1, sampleRate);
}

}  // namespace engine
