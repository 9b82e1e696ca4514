#pragma once
// A small synthesizer for sound effects made in code: oscillators, noise, envelopes and pitch
// slides, rendered from a SynthRecipe into a mono AudioClip. The recipes themselves are the
// game's (content/scene/Sounds.cpp): the engine only renders them.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SynthRecipe.h"

namespace engine {

class Synth {
public:
    /// Output never peaks above this: a louder sum is scaled down to it.
    static constexpr float kCeiling = 0.95f;
    /// Longest clip a recipe may make; longer layers are cut (log line).
    static constexpr float kMaxSeconds = 10.0f;

    /// Renders `recipe` to a mono clip named after it. Bad layer values (negative or
    /// non-finite times, frequencies outside 1 Hz..Nyquist, levels outside their range) are
    /// logged with the recipe's name and the layer's index and replaced by the nearest sound
    /// value. A recipe with no layers gives an empty clip (log line).
    static AudioClip Render(const SynthRecipe& recipe, int sampleRate = AudioMixer::kSampleRate);
    /// Render, shared for AudioSource and the mixer.
    static AudioClipPtr Make(const SynthRecipe& recipe) {
        return std::make_shared<const AudioClip>(Render(recipe));
    }
    /// Seconds the recipe lasts: the latest layer end (start + duration + release), capped at kMaxSeconds.
    static float Length(const SynthRecipe& recipe);

    /// One oscillator sample in -1..1 at `phase` cycles (any value; only the fraction counts).
    /// Tones start at 0 rising, like a sine. Noise kinds are not oscillators and give 0 here.
    static float Oscillator(Waveform wave, double phase, float duty = 0.5f);
    /// Frequency `u` (0..1) of the way through a slide from `from` to `to` Hz.
    static float SlideFrequency(PitchSlide slide, float from, float to, float u);
};

}  // namespace engine
