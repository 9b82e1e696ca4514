#pragma once
// An ADSR envelope with straight segments: rise to full over `attack`, fall to `sustain` over
// `decay`, hold while the note is held, then fall from wherever it is to silence over `release`.

namespace engine {

struct Envelope {
    /// Seconds from silence to full level.
    float attack = 0.005f;
    /// Seconds from full level down to the sustain level.
    float decay = 0.05f;
    /// Level (0..1) held after the decay while the note is held.
    float sustain = 0.7f;
    /// Seconds from the level at note-off down to silence.
    float release = 0.1f;

    /// Level at `t` seconds after note-on for a note held `gate` seconds: 0 before note-on and
    /// after the release. A release that starts during the attack or decay starts from the level
    /// reached there, so the curve never jumps.
    float Level(float t, float gate) const {
        if (t < 0) return 0;
        if (t < gate) return Held(t);
        const float from = Held(gate);
        const float r = t - gate;
        if (r >= release) return 0;
        return from * (1.0f - r / release);
    }

private:
    float Held(float t) const {
        if (t < attack) return t / attack;
        t -= attack;
        if (t < decay) return 1.0f - (1.0f - sustain) * (t / decay);
        return sustain;
    }
};

}  // namespace engine
