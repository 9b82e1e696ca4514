/*
 * Describes each sound of the level as a recipe of layered waveforms and turns it into a clip the
 * first time it is asked for. The recipe methods only fill in data and return a fresh copy on each
 * call, while the clip methods run the synthesiser once and keep the result for the rest of the
 * program. A change to a recipe therefore shows only in a clip that has not been made yet.
 */
#include "content/scene/Sounds.h"

#include "engine/audio/Synth.h"

namespace content {

namespace {

// The pitch runs from `from` to `to` over the layer; equal values hold a steady note. The plain
// noise layers pass 0 for both.
engine::SynthLayer Layer(engine::Waveform wave, float from, float to, float start, float duration,
                         engine::Envelope envelope, float gain) {
    engine::SynthLayer l;
    l.wave = wave;
    l.frequency = from;
    l.endFrequency = to;
    l.start = start;
    l.duration = duration;
    l.envelope = envelope;
    l.gain = gain;
    return l;
}

using engine::Waveform;

}  // namespace

engine::SynthRecipe Sounds::ShotRecipe() {
    // A tight crack over a falling thump, with a short ringing tail: the slow motion that follows
    // makes a long shot sound muddy.
    engine::SynthRecipe r;
    r.name = "player shot";
    r.seed = 21;
    r.gain = 0.9f;
    r.layers = {
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.015f, {0.0005f, 0.04f, 0.0f, 0.08f}, 0.9f),
        Layer(Waveform::Square, 260.0f, 45.0f, 0.0f, 0.04f, {0.001f, 0.06f, 0.3f, 0.2f}, 0.4f),
        Layer(Waveform::LowNoise, 4200.0f, 300.0f, 0.0f, 0.04f, {0.001f, 0.08f, 0.25f, 0.16f}, 0.6f),
        Layer(Waveform::Sine, 1800.0f, 1500.0f, 0.01f, 0.05f, {0.002f, 0.05f, 0.2f, 0.25f}, 0.08f),
    };
    return r;
}

engine::SynthRecipe Sounds::EnemyShotRecipe() {
    // Duller and lower than the player's, so a losing shot is heard as theirs.
    engine::SynthRecipe r;
    r.name = "enemy shot";
    r.seed = 22;
    r.gain = 0.7f;
    r.layers = {
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.02f, {0.001f, 0.05f, 0.0f, 0.1f}, 0.6f),
        Layer(Waveform::Square, 160.0f, 40.0f, 0.0f, 0.05f, {0.002f, 0.08f, 0.3f, 0.2f}, 0.45f),
        Layer(Waveform::LowNoise, 1800.0f, 200.0f, 0.0f, 0.05f, {0.001f, 0.1f, 0.3f, 0.2f}, 0.6f),
    };
    return r;
}

// Three layers start together, a short burst of noise, a deep falling tone and a long rumble; a
// second, softer rumble joins at 0.15 to draw out the tail.
engine::SynthRecipe Sounds::ExplosionRecipe() {
    engine::SynthRecipe r;
    r.name = "explosion";
    r.seed = 23;
    r.gain = 1.0f;
    r.layers = {
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.03f, {0.001f, 0.08f, 0.0f, 0.12f}, 0.7f),
        Layer(Waveform::Sine, 110.0f, 32.0f, 0.0f, 0.25f, {0.003f, 0.2f, 0.5f, 0.5f}, 0.9f),
        Layer(Waveform::LowNoise, 1600.0f, 60.0f, 0.0f, 0.5f, {0.004f, 0.35f, 0.45f, 0.9f}, 1.0f),
        Layer(Waveform::LowNoise, 400.0f, 90.0f, 0.15f, 0.4f, {0.05f, 0.3f, 0.3f, 0.6f}, 0.5f),
    };
    return r;
}

engine::SynthRecipe Sounds::WinRecipe() {
    // A bright rising arpeggio (C major) and a held chord on top.
    engine::SynthRecipe r;
    r.name = "win";
    r.seed = 24;
    r.gain = 0.55f;
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    // Notes start 0.11 apart and last 0.12, so each overlaps the next slightly: they begin at 0,
    // 0.11, 0.22 and 0.33.
    for (int i = 0; i < 4; ++i) {
        r.layers.push_back(Layer(Waveform::Triangle, notes[i], notes[i], 0.11f * static_cast<float>(i), 0.12f,
                                 {0.005f, 0.06f, 0.6f, 0.15f}, 0.8f));
        // The same note an octave up, at a much lower gain, adds brightness without being heard as
        // a second tune.
        r.layers.push_back(Layer(Waveform::Square, notes[i] * 2.0f, notes[i] * 2.0f,
                                 0.11f * static_cast<float>(i), 0.06f, {0.003f, 0.05f, 0.2f, 0.1f}, 0.12f));
    }
    // The chord enters at 0.46, just after the last note's 0.45 end (0.33 + 0.12). It repeats the
    // three lower notes and leaves out the top one.
    for (float f : {523.25f, 659.25f, 783.99f})
        r.layers.push_back(Layer(Waveform::Triangle, f, f, 0.46f, 0.4f, {0.01f, 0.1f, 0.7f, 0.45f}, 0.45f));
    return r;
}

// The steps start 0.26 apart. The first two last 0.22, which leaves a gap of 0.04 before the next,
// and the last is longer and doubled by a square wave an octave below (262 and 131).
engine::SynthRecipe Sounds::LoseRecipe() {
    // A falling, buzzing two-note slide: the classic "you missed".
    engine::SynthRecipe r;
    r.name = "lose";
    r.seed = 25;
    r.gain = 0.5f;
    r.layers = {
        Layer(Waveform::Saw, 392.0f, 370.0f, 0.0f, 0.22f, {0.01f, 0.05f, 0.8f, 0.06f}, 0.6f),
        Layer(Waveform::Saw, 330.0f, 311.0f, 0.26f, 0.22f, {0.01f, 0.05f, 0.8f, 0.06f}, 0.6f),
        Layer(Waveform::Saw, 262.0f, 196.0f, 0.52f, 0.5f, {0.01f, 0.1f, 0.8f, 0.3f}, 0.7f),
        Layer(Waveform::Square, 131.0f, 98.0f, 0.52f, 0.5f, {0.01f, 0.1f, 0.6f, 0.3f}, 0.25f),
    };
    return r;
}

// The static is initialised on the first call only, so later calls hand out the same clip. The
// four methods below work the same way.
engine::AudioClipPtr Sounds::Shot() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(ShotRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::EnemyShot() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(EnemyShotRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::Explosion() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(ExplosionRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::Win() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(WinRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::Lose() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(LoseRecipe());
    return clip;
}

}  // namespace content
