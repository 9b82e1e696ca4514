/*
 * Synthesises the game's sound effects in code instead of loading them. Each recipe function
 * describes one sound as a name, a seed, a gain and a list of wave layers, and a getter of the
 * matching name passes it to Synth::Make. The getter keeps the finished clip in a function-local
 * static, so a sound is rendered on its first request and shared afterwards. Recipes are plain
 * values, which lets one sound start from another's.
 */
#include "content/scene/Sounds.h"

#include "engine/audio/Synth.h"

namespace content {

namespace {

// Lets a recipe write each layer as one row: wave, start and end frequency, start time, duration,
// envelope, gain. Equal frequencies hold the pitch, different ones make it slide.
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
    // The first three layers start together and form the crack and thump. The sine tail enters
    // 0.01 later at a gain of only 0.08, so it colours the end without being heard as a note.
    // Plain noise layers pass zero for both frequencies.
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
    // Compared with the player's shot, the square starts at 160 instead of 260 and the low noise
    // at 1800 instead of 4200, and there is no ringing sine. Keep these gaps when tuning either
    // sound, as they tell the two apart.
    r.layers = {
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.02f, {0.001f, 0.05f, 0.0f, 0.1f}, 0.6f),
        Layer(Waveform::Square, 160.0f, 40.0f, 0.0f, 0.05f, {0.002f, 0.08f, 0.3f, 0.2f}, 0.45f),
        Layer(Waveform::LowNoise, 1800.0f, 200.0f, 0.0f, 0.05f, {0.001f, 0.1f, 0.3f, 0.2f}, 0.6f),
    };
    return r;
}

engine::SynthRecipe Sounds::ExplosionRecipe() {
    engine::SynthRecipe r;
    r.name = "explosion";
    r.seed = 23;
    r.gain = 1.0f;
    // The first three layers make the bang, with the sine falling from 110 to 32 for weight. The
    // last one starts 0.15 later and has a softer onset, so it follows as a rumble.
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
    // Notes start at 0, 0.11, 0.22 and 0.33 and last 0.12, so each runs 0.01 into the next. The
    // quiet square plays the same note an octave higher to add brightness.
    for (int i = 0; i < 4; ++i) {
        r.layers.push_back(Layer(Waveform::Triangle, notes[i], notes[i], 0.11f * static_cast<float>(i), 0.12f,
                                 {0.005f, 0.06f, 0.6f, 0.15f}, 0.8f));
        r.layers.push_back(Layer(Waveform::Square, notes[i] * 2.0f, notes[i] * 2.0f,
                                 0.11f * static_cast<float>(i), 0.06f, {0.003f, 0.05f, 0.2f, 0.1f}, 0.12f));
    }
    // The chord enters at 0.46, just after the last note's 0.33 + 0.12 = 0.45. Its start is a
    // fixed number, so it has to be moved by hand if the note spacing changes.
    for (float f : {523.25f, 659.25f, 783.99f})
        r.layers.push_back(Layer(Waveform::Triangle, f, f, 0.46f, 0.4f, {0.01f, 0.1f, 0.7f, 0.45f}, 0.45f));
    return r;
}

engine::SynthRecipe Sounds::LoseRecipe() {
    // A falling, buzzing two-note slide: the classic "you missed".
    engine::SynthRecipe r;
    r.name = "lose";
    r.seed = 25;
    r.gain = 0.5f;
    // Three steps, each sliding downwards: the first two last 0.22 with a gap of 0.04 after them,
    // and the last is longer and falls furthest. The square doubles that last step an octave
    // below, 131 under 262 and 98 under 196.
    r.layers = {
        Layer(Waveform::Saw, 392.0f, 370.0f, 0.0f, 0.22f, {0.01f, 0.05f, 0.8f, 0.06f}, 0.6f),
        Layer(Waveform::Saw, 330.0f, 311.0f, 0.26f, 0.22f, {0.01f, 0.05f, 0.8f, 0.06f}, 0.6f),
        Layer(Waveform::Saw, 262.0f, 196.0f, 0.52f, 0.5f, {0.01f, 0.1f, 0.8f, 0.3f}, 0.7f),
        Layer(Waveform::Square, 131.0f, 98.0f, 0.52f, 0.5f, {0.01f, 0.1f, 0.6f, 0.3f}, 0.25f),
    };
    return r;
}

engine::SynthRecipe Sounds::WhooshInRecipe() {
    // Air rushing past and dropping in pitch, with a low swell: time is slowing down.
    engine::SynthRecipe r;
    r.name = "slow motion in";
    r.seed = 26;
    r.gain = 0.55f;
    // Noise and tone fall together, the noise from 3200 to 380. WhooshOutRecipe sweeps the other
    // way, so the two should be tuned as a pair.
    r.layers = {
        Layer(Waveform::LowNoise, 3200.0f, 380.0f, 0.0f, 0.35f, {0.06f, 0.2f, 0.6f, 0.25f}, 0.9f),
        Layer(Waveform::Sine, 220.0f, 70.0f, 0.0f, 0.4f, {0.05f, 0.2f, 0.5f, 0.25f}, 0.35f),
    };
    return r;
}

engine::SynthRecipe Sounds::WhooshOutRecipe() {
    // The same rush rising back: normal time returns.
    engine::SynthRecipe r;
    r.name = "slow motion out";
    r.seed = 27;
    r.gain = 0.45f;
    // Shorter than the way in, 0.22 against 0.35 for the noise, so the return to normal speed
    // feels quicker.
    r.layers = {
        Layer(Waveform::LowNoise, 420.0f, 3600.0f, 0.0f, 0.22f, {0.03f, 0.1f, 0.6f, 0.12f}, 0.9f),
        Layer(Waveform::Sine, 90.0f, 240.0f, 0.0f, 0.2f, {0.02f, 0.1f, 0.4f, 0.12f}, 0.25f),
    };
    return r;
}

engine::SynthRecipe Sounds::BodyHitRecipe() {
    // A dull, meaty thud.
    engine::SynthRecipe r;
    r.name = "body hit";
    r.seed = 28;
    r.gain = 0.8f;
    r.layers = {
        Layer(Waveform::LowNoise, 900.0f, 120.0f, 0.0f, 0.06f, {0.001f, 0.06f, 0.2f, 0.1f}, 0.9f),
        Layer(Waveform::Sine, 140.0f, 55.0f, 0.0f, 0.08f, {0.001f, 0.08f, 0.3f, 0.1f}, 0.7f),
    };
    return r;
}

engine::SynthRecipe Sounds::HeadHitRecipe() {
    // The thud with a bright metallic ping on top: the reward sound of the game.
    engine::SynthRecipe r = BodyHitRecipe();
    r.name = "head hit";
    r.seed = 29;
    r.gain = 0.8f;
    // Two high partials are added on top of the copied layers; the second starts 0.02 later and is
    // quieter, which makes the ping shimmer instead of sounding like one beep.
    r.layers.push_back(
        Layer(Waveform::Sine, 1760.0f, 1700.0f, 0.0f, 0.05f, {0.001f, 0.08f, 0.3f, 0.3f}, 0.35f));
    r.layers.push_back(
        Layer(Waveform::Triangle, 2637.0f, 2600.0f, 0.02f, 0.04f, {0.001f, 0.06f, 0.2f, 0.25f}, 0.2f));
    return r;
}

engine::SynthRecipe Sounds::CoinTickRecipe() {
    // Two quick high blips, a fifth apart.
    engine::SynthRecipe r;
    r.name = "coin";
    r.seed = 30;
    r.gain = 0.35f;
    // 1975.5 / 1318.5 is about 1.5, the ratio of a fifth. The first blip runs from 0.05 to 0.10
    // and the second starts at 0.11, so they stay distinct.
    r.layers = {
        Layer(Waveform::Square, 1318.5f, 1318.5f, 0.05f, 0.05f, {0.002f, 0.03f, 0.5f, 0.04f}, 0.5f),
        Layer(Waveform::Square, 1975.5f, 1975.5f, 0.11f, 0.08f, {0.002f, 0.04f, 0.5f, 0.08f}, 0.5f),
    };
    return r;
}

engine::SynthRecipe Sounds::RunnerHitRecipe() {
    // A heavy hit and a low groan of a tone: the runner is down.
    engine::SynthRecipe r;
    r.name = "runner hit";
    r.seed = 31;
    r.gain = 0.8f;
    // The square enters 0.02 after the impact and drops a full octave, from 110 to 55, lasting
    // longer than the noise so that the groan is what remains.
    r.layers = {
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.02f, {0.001f, 0.04f, 0.0f, 0.06f}, 0.6f),
        Layer(Waveform::LowNoise, 1200.0f, 90.0f, 0.0f, 0.12f, {0.001f, 0.1f, 0.3f, 0.2f}, 1.0f),
        Layer(Waveform::Square, 110.0f, 55.0f, 0.02f, 0.25f, {0.005f, 0.1f, 0.4f, 0.2f}, 0.25f),
    };
    return r;
}

engine::SynthRecipe Sounds::ClickRecipe() {
    // A short soft click for the buttons.
    engine::SynthRecipe r;
    r.name = "click";
    r.seed = 32;
    r.gain = 0.4f;
    // Both layers are very brief, 0.015 and 0.006, so quick repeated presses do not blur together.
    r.layers = {
        Layer(Waveform::Sine, 1400.0f, 900.0f, 0.0f, 0.015f, {0.001f, 0.02f, 0.2f, 0.03f}, 0.7f),
        Layer(Waveform::Noise, 0, 0, 0.0f, 0.006f, {0.0005f, 0.01f, 0.0f, 0.01f}, 0.3f),
    };
    return r;
}

// The first call pays for the synthesis, and C++ guarantees that the static is initialised once
// even if threads race to it. The other getters below follow the same pattern, so a new sound
// needs a recipe and a getter.
engine::AudioClipPtr Sounds::Shot() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(ShotRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::EnemyShot() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(EnemyShotRecipe());
    return clip;
}

// Obstacles::Barrel asks for this clip for each barrel it builds, so they all share one rendering.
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

engine::AudioClipPtr Sounds::WhooshIn() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(WhooshInRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::WhooshOut() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(WhooshOutRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::BodyHit() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(BodyHitRecipe());
    return clip;
}

// Has its own clip: reusing the body hit's recipe neither renders nor alters the clip that BodyHit
// returns.
engine::AudioClipPtr Sounds::HeadHit() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(HeadHitRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::CoinTick() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(CoinTickRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::RunnerHit() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(RunnerHitRecipe());
    return clip;
}

engine::AudioClipPtr Sounds::Click() {
    static const engine::AudioClipPtr clip = engine::Synth::Make(ClickRecipe());
    return clip;
}

}  // namespace content
