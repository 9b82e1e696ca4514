/*
 * Turns recipes into sample buffers and recipes to and from JSON. A recipe comes from one of the
 * built-in functions, from Find by name or from FromJson, which checks types but not ranges.
 * Render then copies the layers through Sanitized, sizes the buffer from the latest LayerEnd, adds
 * the layers into it one after another, applies the recipe's gain and scales the result down if
 * its peak is too high. Phase, filter and noise state are local to one layer of one Render call,
 * so nothing carries over between calls and they need no particular order.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Read in both directions: ReadName looks up the text, NameOf the value. A waveform without an
// entry here could not be read from JSON and would be written as the first entry, "sine".
constexpr std::array<std::pair<Waveform, const char*>, 6> kWaveNames{{
    {Waveform::Sine, "sine"},
    {Waveform::Square, "square"},
    {Waveform::Saw, "saw"},
    {Waveform::Triangle, "triangle"},
    {Waveform::Noise, "noise"},
    {Waveform::LowNoise, "lownoise"},
}};
constexpr std::array<std::pair<PitchSlide, const char*>, 2> kSlideNames{{
    {PitchSlide::Linear, "linear"},
    {PitchSlide::Exponential, "exponential"},
}};

// Decides which layers Render runs through Oscillator with a phase; the two noise kinds draw from
// XorShift32 instead.
bool IsTone(Waveform wave) {
    return wave != Waveform::Noise && wave != Waveform::LowNoise;
}

// Small, fast and the same everywhere, unlike the shared random source: a recipe must sound the
// same on every run and every machine.
struct XorShift32 {
    // Must not be zero: shifts and xors of zero give zero, so the sequence would stay stuck there.
    // From a nonzero state the steps never reach zero.
    std::uint32_t state;
    explicit XorShift32(std::uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}
    float Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and subtracting 1 centres it on zero.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Replaces a value outside [lo, hi] (or not a number) by the nearest sound one, with a log line.
void Fix(float& value, float lo, float hi, float fallback, const std::string& recipe, std::size_t layer,
         const char* what) {
    // Both bounds are allowed values. The finite test also decides the replacement below: a
    // sustain of 1.4 is clamped to 1, while NaN or infinity has no usable nearest value and takes
    // the fallback.
    if (std::isfinite(value) && value >= lo && value <= hi) return;
    const float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
    Log::Warning("Synth: recipe '{}' layer {}: {} {} is out of range [{}, {}]; using {}", recipe, layer, what,
                 value, lo, hi, fixed);
    value = fixed;
}

// Works on its own copy, so the caller's recipe keeps its values. Times are limited one by one, so
// start, duration and release can still add up to 30 s; Render cuts the total afterwards.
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
    // White noise ignores its frequency, so a bad one there is not worth a log line. LowNoise is
    // still checked because it uses the frequency as its cutoff.
    if (layer.wave != Waveform::Noise) {
        Fix(layer.frequency, 1, nyquist, 440, recipe, index, "frequency");
        // Has to follow the check of frequency, which is the fallback here and must already be
        // finite and in range.
        Fix(layer.endFrequency, 1, nyquist, layer.frequency, recipe, index, "endFrequency");
    }
    return layer;
}

// Length passes layers that have not been through Sanitized, hence the lower limits. With 0 as the
// first argument, std::max also returns 0 for NaN, so one bad time cannot spoil the sum.
float LayerEnd(const SynthLayer& layer) {
    return std::max(0.0f, layer.start) + std::max(0.0f, layer.duration) +
           std::max(0.0f, layer.envelope.release);
}

template <typename Enum, std::size_t N>
const char* NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
    for (const auto& [e, n] : names) {
        if (e == value) return n;
    }
    // A value missing from the table gets the first name, so the order of the tables matters.
    return names[0].second;
}

// Reads member `key` of `object` into `out` when present; a wrong type keeps `out` (log line).
void ReadFloat(const nlohmann::json& object, const char* key, float& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    // Integers and fractions both pass; null and quoted numbers do not. Ranges are left to Render,
    // so a value read here may still be replaced later.
    if (!it->is_number()) {
        Log::Warning("Synth: {}: '{}' should be a number, not {}; keeping {}", where, key, it->dump(), out);
        return;
    }
    out = it->get<float>();
}

template <typename Enum, std::size_t N>
void ReadName(const nlohmann::json& object, const char* key, Enum& out,
              const std::array<std::pair<Enum, const char*>, N>& names, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    // A value that is not a string and a string that matches no name both fall through to the same
    // warning. Matching is exact, including case.
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        for (const auto& [e, n] : names) {
            if (text == n) {
                out = e;
                return;
            }
        }
    }
    std::string known;
    for (const auto& [e, n] : names) known += std::string(known.empty() ? "" : ", ") + n;
    Log::Warning("Synth: {}: '{}' is {}, not one of {}; keeping {}", where, key, it->dump(), known,
                 NameOf(names, out));
}

}  // namespace

float Synth::Oscillator(Waveform wave, double phase, float duty) {
    // Taking the floor makes negative phases wrap upwards too: -0.25 becomes 0.75. The subtraction
    // happens in double, before narrowing, so a large phase keeps its fraction.
    const auto p = static_cast<float>(phase - std::floor(phase));
    switch (wave) {
        case Waveform::Sine:
            return std::sin(2.0f * std::numbers::pi_v<float> * p);
        case Waveform::Square:
            // The duty also shifts the average: at 0.25 the wave is high for a quarter of the
            // cycle and averages -0.5.
            return p < duty ? 1.0f : -1.0f;
        case Waveform::Saw:
            // Starts at 0 rising, wraps from 1 to -1 halfway.
            return p < 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
        // The three pieces meet at the corners: 1 at p = 0.25, -1 at p = 0.75, and back to 0 at
        // the end of the cycle.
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
    // A ratio needs both ends above zero; otherwise the linear formula below is used. From 440 to
    // 110 Hz, halfway gives 440 * 0.25^0.5 = 220 Hz here and 275 Hz on the linear path.
    if (slide == PitchSlide::Exponential && from > 0 && to > 0) return from * std::pow(to / from, u);
    return from + (to - from) * u;
}

// Measures the recipe as given, without rendering, correcting or logging anything.
float Synth::Length(const SynthRecipe& recipe) {
    float end = 0;
    for (const SynthLayer& layer : recipe.layers) end = std::max(end, LayerEnd(layer));
    return std::min(end, kMaxSeconds);
}

AudioClip Synth::Render(const SynthRecipe& recipe, int sampleRate) {
    if (sampleRate <= 0) {
        Log::Warning("Synth: recipe '{}': sample rate {} is not positive; using {}", recipe.name, sampleRate,
                     AudioMixer::kSampleRate);
        // Must come before the layers are sanitized, since their frequency limit is half of this
        // rate.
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
    // Rounds up so that a last partial frame is kept: at 44100 Hz, 0.0001 s is 4.41 frames and
    // gets 5. The cap above limits the buffer to ten seconds of frames.
    const auto total = static_cast<std::size_t>(std::ceil(static_cast<double>(end) * rate));
    std::vector<float> out(total, 0.0f);

    for (std::size_t index = 0; index < layers.size(); ++index) {
        const SynthLayer& layer = layers[index];
        // The pitch slide is spread over this whole length, so the pitch keeps moving during the
        // release. The thump in Shot lasts 0.3 s and has fallen from 220 to about 172 Hz when its
        // release starts at 0.05 s.
        const float length = layer.duration + layer.envelope.release;
        const auto first = static_cast<std::size_t>(std::llround(static_cast<double>(layer.start) * rate));
        const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(length) * rate));
        // Mixing in the index gives noise layers of one recipe different sequences, which would
        // otherwise add up as copies of the same noise. It also means that reordering layers
        // changes how they sound. The unsigned arithmetic wraps by design.
        XorShift32 noise(recipe.seed * 2654435761u + static_cast<std::uint32_t>(index) * 40503u + 1u);
        double phase = 0;
        float lowPassed = 0;
        // The second test stops at the end of the buffer, which a layer can pass when the clip was
        // cut or its start was rounded up. A layer that starts past the end adds nothing.
        for (std::size_t i = 0; i < frames && first + i < total; ++i) {
            // Computed from the frame index rather than by adding up steps, so rounding errors do
            // not build up over a long layer.
            const float t = static_cast<float>(static_cast<double>(i) / rate);
            const float level = layer.envelope.Level(t, layer.duration) * layer.gain;
            const float frequency = SlideFrequency(layer.slide, layer.frequency, layer.endFrequency,
                                                   length > 0 ? t / length : 0.0f);
            float sample = 0;
            if (IsTone(layer.wave)) {
                sample = Oscillator(layer.wave, phase, layer.duty);
                // Advances by this frame's frequency after the sample is taken, so a tone begins
                // at phase 0. Multiplying the current frequency by the time instead would give
                // wrong pitches during a slide.
                phase += static_cast<double>(frequency) / rate;
                phase -= std::floor(phase);
            } else if (layer.wave == Waveform::Noise) {
                sample = noise.Next();
            } else {
                // One-pole low-pass; its output variance is a/(2-a) of the input's, so scale back
                // up to keep the layer's gain meaning the same as for white noise.
                const float a = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * frequency /
                                                static_cast<float>(sampleRate));
                // The factor is worked out again each frame because the cutoff may slide. The
                // filter keeps its unscaled value; scaling it in place would feed the boost back
                // into the next frame.
                lowPassed += a * (noise.Next() - lowPassed);
                // Frequencies from 1 Hz up keep a above zero, so the division holds. With a = 0.5
                // the boost is sqrt(3), about 1.73; single samples may go past 1, which the peak
                // pass below takes care of.
                sample = lowPassed * std::sqrt((2.0f - a) / a);
            }
            out[first + i] += sample * level;
        }
    }

    float gain = recipe.gain;
    // There is no upper limit, because the peak pass brings a loud result back down.
    if (!std::isfinite(gain) || gain < 0) {
        Log::Warning("Synth: recipe '{}': gain {} is out of range; using 1", recipe.name, gain);
        gain = 1.0f;
    }
    float peak = 0;
    for (float& s : out) {
        s *= gain;
        peak = std::max(peak, std::fabs(s));
    }
    // Scales the whole clip by one factor, which keeps the wave shapes and the balance between
    // layers, where clipping would distort them. A peak of 1.9 gives a factor of 0.5; quieter
    // clips are not raised.
    if (peak > kCeiling) {
        const float scale = kCeiling / peak;
        for (float& s : out) s *= scale;
    }
    return AudioClip(recipe.name, std::move(out), 1, sampleRate);
}

// ---- named recipes -----------------------------------------------------------------------------

SynthRecipe Synth::Shot() {
    SynthRecipe r;
    r.name = "shot";
    r.seed = 7;
    SynthLayer crack;
    crack.wave = Waveform::Noise;
    crack.duration = 0.02f;
    // The values are attack, decay, sustain and release. The note ends at 0.02 s, well before the
    // decay does, so the release starts from about 0.68 rather than from the sustain level of 0.
    crack.envelope = {0.001f, 0.06f, 0.0f, 0.12f};
    crack.gain = 0.8f;
    SynthLayer thump;
    thump.wave = Waveform::Square;
    thump.frequency = 220.0f;
    thump.endFrequency = 50.0f;
    thump.duration = 0.05f;
    // This layer ends last, at 0.05 + 0.25 = 0.3 s, and so sets the length of the clip.
    thump.envelope = {0.002f, 0.08f, 0.25f, 0.25f};
    thump.gain = 0.45f;
    SynthLayer body;
    body.wave = Waveform::LowNoise;
    body.frequency = 3500.0f;
    body.endFrequency = 250.0f;
    body.duration = 0.05f;
    body.envelope = {0.001f, 0.1f, 0.3f, 0.18f};
    body.gain = 0.6f;
    r.layers = {crack, thump, body};
    return r;
}

SynthRecipe Synth::Explosion() {
    SynthRecipe r;
    r.name = "explosion";
    r.seed = 11;
    SynthLayer rumble;
    rumble.wave = Waveform::LowNoise;
    rumble.frequency = 1200.0f;
    // The slide is exponential by default, so halfway through its 1.2 s the cutoff is at about 310
    // Hz, not the 640 Hz of a linear slide.
    rumble.endFrequency = 80.0f;
    rumble.duration = 0.4f;
    rumble.envelope = {0.005f, 0.3f, 0.5f, 0.8f};
    rumble.gain = 1.0f;
    SynthLayer punch;
    punch.wave = Waveform::Sine;
    punch.frequency = 90.0f;
    punch.endFrequency = 35.0f;
    punch.duration = 0.15f;
    punch.envelope = {0.002f, 0.15f, 0.4f, 0.4f};
    punch.gain = 0.8f;
    SynthLayer crack;
    crack.wave = Waveform::Noise;
    crack.duration = 0.01f;
    crack.envelope = {0.001f, 0.05f, 0.0f, 0.05f};
    crack.gain = 0.5f;
    r.layers = {rumble, punch, crack};
    return r;
}

SynthRecipe Synth::Win() {
    SynthRecipe r;
    r.name = "win";
    // C major arpeggio, C5 E5 G5 C6, the last note held with a thin square shimmer on top.
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.50f};
    for (int i = 0; i < 4; ++i) {
        SynthLayer note;
        note.wave = Waveform::Triangle;
        // Both ends are set because endFrequency defaults to 440 Hz; with frequency alone, the
        // note would slide there.
        note.frequency = note.endFrequency = notes[i];
        // Notes start 0.12 s apart but the first three sound for 0.25 s, so their releases overlap
        // the next note. The last one ends at 0.36 + 0.3 + 0.35 = 1.01 s.
        note.start = 0.12f * static_cast<float>(i);
        note.duration = i == 3 ? 0.3f : 0.1f;
        note.envelope = {0.005f, 0.05f, 0.6f, i == 3 ? 0.35f : 0.15f};
        note.gain = 0.5f;
        r.layers.push_back(note);
    }
    // Copied after the loop so that it takes the last note's pitch, start and envelope.
    SynthLayer shimmer = r.layers.back();
    shimmer.wave = Waveform::Square;
    shimmer.duty = 0.25f;
    shimmer.gain = 0.12f;
    r.layers.push_back(shimmer);
    return r;
}

SynthRecipe Synth::Lose() {
    SynthRecipe r;
    r.name = "lose";
    SynthLayer fall;
    fall.wave = Waveform::Saw;
    fall.frequency = 440.0f;
    fall.endFrequency = 110.0f;
    fall.duration = 0.8f;
    fall.envelope = {0.01f, 0.1f, 0.7f, 0.3f};
    fall.gain = 0.5f;
    // Shares the timing and envelope of the first layer. Both slides fall to a quarter of their
    // starting frequency, so this one stays an octave below throughout.
    SynthLayer buzz = fall;
    buzz.wave = Waveform::Square;
    buzz.frequency = 220.0f;
    buzz.endFrequency = 55.0f;
    buzz.duty = 0.3f;
    buzz.gain = 0.25f;
    r.layers = {fall, buzz};
    return r;
}

SynthRecipe Synth::Click() {
    SynthRecipe r;
    r.name = "click";
    r.seed = 3;
    SynthLayer tick;
    tick.wave = Waveform::Sine;
    tick.frequency = 1800.0f;
    tick.endFrequency = 900.0f;
    tick.duration = 0.01f;
    tick.envelope = {0.001f, 0.02f, 0.0f, 0.04f};
    tick.gain = 0.5f;
    // Keeps the timing of the tick; the copied frequencies have no effect on white noise.
    SynthLayer grit = tick;
    grit.wave = Waveform::Noise;
    grit.gain = 0.15f;
    r.layers = {tick, grit};
    return r;
}

// Kept by hand alongside the comparisons in Find: a new recipe has to be added to both.
std::vector<std::string> Synth::RecipeNames() {
    return {"shot", "explosion", "win", "lose", "click"};
}

std::optional<SynthRecipe> Synth::Find(const std::string& name) {
    if (name == "shot") return Shot();
    if (name == "explosion") return Explosion();
    if (name == "win") return Win();
    if (name == "lose") return Lose();
    if (name == "click") return Click();
    Log::Warning("Synth: no recipe named '{}'", name);
    return std::nullopt;
}

// ---- JSON --------------------------------------------------------------------------------------

SynthRecipe Synth::FromJson(const nlohmann::json& json, const std::string& where) {
    SynthRecipe recipe;
    if (!json.is_object()) {
        Log::Error("Synth: {}: a recipe should be an object, not {}; it has no layers", where, json.dump());
        return recipe;
    }
    // Read before the other members so that their log lines can include the name.
    if (auto it = json.find("name"); it != json.end()) {
        if (it->is_string())
            recipe.name = it->get<std::string>();
        else
            Log::Warning("Synth: {}: 'name' should be a string, not {}", where, it->dump());
    }
    const std::string at = recipe.name.empty() ? where : where + " (" + recipe.name + ")";
    ReadFloat(json, "gain", recipe.gain, at);
    if (auto it = json.find("seed"); it != json.end()) {
        // Negative and fractional numbers are refused. The value is compared as 64 bits first,
        // because 4294967296 would otherwise wrap to 0 when narrowed.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() <= UINT32_MAX)
            recipe.seed = it->get<std::uint32_t>();
        else
            Log::Warning("Synth: {}: 'seed' should be a whole number 0..{}, not {}; keeping {}", at,
                         UINT32_MAX, it->dump(), recipe.seed);
    }
    auto layers = json.find("layers");
    if (layers == json.end() || !layers->is_array()) {
        Log::Warning("Synth: {}: 'layers' should be an array{}; the recipe has no layers", at,
                     layers == json.end() ? " and is missing" : ", not " + layers->dump());
        // The name, gain and seed read so far are kept.
        return recipe;
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        const nlohmann::json& l = (*layers)[i];
        // Counts positions in the JSON array. After a skipped entry, later layers have a lower
        // index in the recipe, and that is the one Render logs.
        const std::string layerAt = at + " layer " + std::to_string(i);
        if (!l.is_object()) {
            Log::Warning("Synth: {}: should be an object, not {}; skipped", layerAt, l.dump());
            continue;
        }
        SynthLayer layer;
        ReadName(l, "wave", layer.wave, kWaveNames, layerAt);
        ReadName(l, "slide", layer.slide, kSlideNames, layerAt);
        ReadFloat(l, "frequency", layer.frequency, layerAt);
        // Has to stand between the two reads: without it, a layer giving just a frequency of 880
        // would slide to the default 440.
        layer.endFrequency = layer.frequency;  // a steady pitch unless told otherwise
        ReadFloat(l, "endFrequency", layer.endFrequency, layerAt);
        ReadFloat(l, "start", layer.start, layerAt);
        ReadFloat(l, "duration", layer.duration, layerAt);
        ReadFloat(l, "gain", layer.gain, layerAt);
        ReadFloat(l, "duty", layer.duty, layerAt);
        if (auto env = l.find("envelope"); env != l.end()) {
            // Members are read one by one over the defaults, so an envelope may give just some of
            // them.
            if (env->is_object()) {
                ReadFloat(*env, "attack", layer.envelope.attack, layerAt);
                ReadFloat(*env, "decay", layer.envelope.decay, layerAt);
                ReadFloat(*env, "sustain", layer.envelope.sustain, layerAt);
                ReadFloat(*env, "release", layer.envelope.release, layerAt);
            } else {
                Log::Warning("Synth: {}: 'envelope' should be an object, not {}; keeping the default",
                             layerAt, env->dump());
            }
        }
        recipe.layers.push_back(layer);
    }
    return recipe;
}

nlohmann::json Synth::ToJson(const SynthRecipe& recipe) {
    // Made an array explicitly, so a recipe without layers is written as [] and not as null, which
    // FromJson would warn about.
    nlohmann::json layers = nlohmann::json::array();
    for (const SynthLayer& l : recipe.layers) {
        // The JSON library turns a braced list into an object when every element is a pair that
        // starts with a string; the nested envelope relies on the same rule.
        layers.push_back({
            {"wave", NameOf(kWaveNames, l.wave)},
            {"frequency", l.frequency},
            {"endFrequency", l.endFrequency},
            {"slide", NameOf(kSlideNames, l.slide)},
            {"start", l.start},
            {"duration", l.duration},
            {"gain", l.gain},
            {"duty", l.duty},
            {"envelope",
             {{"attack", l.envelope.attack},
              {"decay", l.envelope.decay},
              {"sustain", l.envelope.sustain},
              {"release", l.envelope.release}}},
        });
    }
    return {{"name", recipe.name}, {"gain", recipe.gain}, {"seed", recipe.seed}, {"layers", layers}};
}

}  // namespace engine
