/*
 * Renders small recipes through Synth and checks the resulting clips by measurement rather than
 * against stored audio: loudness as a root mean square, pitch as a count of zero crossings, noise
 * colour as the step between samples. Tone builds flat, full-level layers so that those figures
 * can be worked out by hand, and tests that need a shape then replace the envelope or slide.
 * Envelope levels, oscillator shapes and pitch slides are also checked directly, without
 * rendering. LogCapture shows which inputs draw a complaint.
 */
#include "engine/audio/Synth.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The default `to` is cut to the sample count, so leaving it out measures to the end. An empty
// range gives 0 instead of dividing by zero, and the sum is kept in double so long clips lose
// little precision.
float Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

// Upward zero crossings in [from, to): the cycles a tone completed there.
int Cycles(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    // Starts one past `from` because each sample is compared with the one before it. A tone that
    // begins at zero has no negative sample ahead of it, so its first cycle goes uncounted and
    // callers allow for being one off.
    for (std::size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    }
    return n;
}

SynthLayer Tone(Waveform wave, float from, float to, float duration) {
    SynthLayer l;
    l.wave = wave;
    l.frequency = from;
    l.endFrequency = to;
    l.duration = duration;
    // No attack or decay, full sustain and no release: the level is 1 for the whole duration and
    // then stops dead.
    l.envelope = {0, 0, 1, 0};
    return l;
}

TEST(SynthTest, RenderedClipsHaveTheirLengthStayUnderTheCeilingAndEndSilent) {
    // A crack of noise over a falling square thump, as a gunshot is made, and a soft tick.
    SynthLayer crack = Tone(Waveform::Noise, 0, 0, 0.05f);
    // With sustain 0 the level reaches silence after 0.001 + 0.04 = 0.041 s, inside the 0.05 s
    // duration, so the release has nothing left to fade.
    crack.envelope = {0.001f, 0.04f, 0, 0.05f};
    SynthLayer thump = Tone(Waveform::Square, 180, 60, 0.15f);
    thump.slide = PitchSlide::Exponential;
    thump.envelope = {0.002f, 0.1f, 0.2f, 0.1f};
    SynthLayer tick = Tone(Waveform::Sine, 1200, 1200, 0.02f);
    tick.envelope = {0.001f, 0.02f, 0, 0.01f};
    const SynthRecipe recipes[] = {{"shot", {crack, thump}}, {"click", {tick}}};
    for (const SynthRecipe& recipe : recipes) {
        SCOPED_TRACE(recipe.name);
        LogCapture log;
        const AudioClip clip = Synth::Render(recipe);
        EXPECT_EQ(clip.Name(), recipe.name);
        EXPECT_EQ(clip.Channels(), 1);
        EXPECT_EQ(clip.SampleRate(), AudioMixer::kSampleRate);
        // A clip holds whole samples, so its length may differ from the recipe's by up to one
        // sample period.
        EXPECT_NEAR(clip.Length(), Synth::Length(recipe), 1.0 / AudioMixer::kSampleRate);
        EXPECT_GT(Rms(clip.Samples()), 0.02f);
        EXPECT_LE(clip.Peak(), Synth::kCeiling);
        EXPECT_GT(clip.Peak(), 0.2f);
        // Ends in silence: the envelopes close, so the clip ends without a click.
        EXPECT_LT(std::fabs(clip.Samples().back()), 0.01f);
        EXPECT_EQ(Synth::Render(recipe).Samples(), clip.Samples());  // same every run
        EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
}

TEST(SynthTest, EnvelopeRisesDecaysHoldsAndReleases) {
    const Envelope env{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case {
        float t;
        float gate;
        float level;
    };
    // The envelope is attack 0.1 s, decay 0.2 s, sustain 0.5, release 0.4 s. At 0.2 s the decay is
    // half done, giving 0.75; at 1.2 s, 0.2 s after the gate closes, half the release has run and
    // 0.5 has fallen to 0.25.
    const Case cases[] = {
        {-0.1f, 1.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},
        {0.05f, 1.0f, 0.5f},
        {0.1f, 1.0f, 1.0f},
        {0.2f, 1.0f, 0.75f},
        {0.3f, 1.0f, 0.5f},
        {0.9f, 1.0f, 0.5f},
        {1.2f, 1.0f, 0.25f},
        {1.4f, 1.0f, 0.0f},
        {5.0f, 1.0f, 0.0f},
        // Let go during the attack: the release starts from the level reached, not from sustain.
        {0.05f, 0.05f, 0.5f},
        {0.25f, 0.05f, 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(env.Level(c.t, c.gate), c.level, 1e-5) << "t=" << c.t << " gate=" << c.gate;
    }
    // Stages of zero length must not divide by zero. The gate time itself already belongs to the
    // release, so the level at exactly 1.0 s is 0.
    const Envelope instant{0, 0, 1, 0};
    EXPECT_EQ(instant.Level(0.0f, 1.0f), 1.0f);
    EXPECT_EQ(instant.Level(1.0f, 1.0f), 0.0f);
}

TEST(SynthTest, OscillatorsHaveTheirShapes) {
    struct Case {
        Waveform wave;
        double phase;
        float value;
    };
    // Phase counts cycles and wraps, so 1.125 reads the triangle at 0.125. Noise has no shape to
    // look up by phase and gives 0 here.
    const Case cases[] = {
        {Waveform::Sine, 0.25, 1.0f},      {Waveform::Sine, 0.75, -1.0f},   {Waveform::Square, 0.1, 1.0f},
        {Waveform::Square, 0.6, -1.0f},    {Waveform::Saw, 0.25, 0.5f},     {Waveform::Saw, 0.75, -0.5f},
        {Waveform::Triangle, 0.25, 1.0f},  {Waveform::Triangle, 0.5, 0.0f}, {Waveform::Triangle, 0.75, -1.0f},
        {Waveform::Triangle, 1.125, 0.5f}, {Waveform::Noise, 0.3, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Synth::Oscillator(c.wave, c.phase), c.value, 1e-5)
            << static_cast<int>(c.wave) << " at " << c.phase;
    }
    // A duty of 0.25 keeps the square high for the first quarter of the cycle only, so phase 0.3
    // is already low.
    EXPECT_EQ(Synth::Oscillator(Waveform::Square, 0.3, 0.25f), -1.0f);
    // Halfway, the exponential slide has covered half the ratio, 100 * sqrt(4) = 200, while the
    // linear one has covered half the difference, 250.
    EXPECT_FLOAT_EQ(Synth::SlideFrequency(PitchSlide::Exponential, 100, 400, 0.5f), 200.0f);
    EXPECT_FLOAT_EQ(Synth::SlideFrequency(PitchSlide::Linear, 100, 400, 0.5f), 250.0f);
}

TEST(SynthTest, TonesPlayAtTheirPitchAndSlide) {
    SynthRecipe steady{"steady", {Tone(Waveform::Sine, 1000, 1000, 0.5f)}};
    const AudioClip a = Synth::Render(steady);
    EXPECT_NEAR(Cycles(a.Samples(), 0, a.Frames()), 500, 1);

    for (PitchSlide slide : {PitchSlide::Linear, PitchSlide::Exponential}) {
        SynthRecipe fall{"fall", {Tone(Waveform::Square, 2000, 250, 1.0f)}};
        fall.layers[0].slide = slide;
        const AudioClip c = Synth::Render(fall);
        const std::size_t tenth = c.Frames() / 10;
        // First and last tenth of a second: near the start and end pitch.
        EXPECT_NEAR(Cycles(c.Samples(), 0, tenth), slide == PitchSlide::Linear ? 191 : 181, 6);
        EXPECT_NEAR(Cycles(c.Samples(), c.Frames() - tenth, c.Frames()),
                    slide == PitchSlide::Linear ? 34 : 27, 3);
    }
}

TEST(SynthTest, NoiseIsNoisyAndTheLowPassedKindIsDarker) {
    SynthRecipe white{"white", {Tone(Waveform::Noise, 440, 440, 0.5f)}};
    SynthRecipe low{"low", {Tone(Waveform::LowNoise, 200, 200, 0.5f)}};
    const AudioClip w = Synth::Render(white);
    const AudioClip l = Synth::Render(low);
    // Mean step between samples: large for white noise, small once low-passed.
    auto roughness = [](const AudioClip& c) {
        double sum = 0;
        for (std::size_t i = 1; i < c.Frames(); ++i) sum += std::fabs(c.Samples()[i] - c.Samples()[i - 1]);
        return sum / static_cast<double>(c.Frames());
    };
    EXPECT_GT(Rms(w.Samples()), 0.3f);
    EXPECT_GT(Rms(l.Samples()), 0.1f);
    // Roughness grows with loudness too, so the factor of ten leaves room for the two kinds having
    // different levels.
    EXPECT_GT(roughness(w), 10 * roughness(l));
    // Only the seed changes, so differing samples show that it drives the noise.
    white.seed = 2;
    EXPECT_NE(Synth::Render(white).Samples(), w.Samples());
}

TEST(SynthTest, LayersMixAtTheirStartTimesUnderTheCeiling) {
    SynthLayer late = Tone(Waveform::Square, 100, 100, 0.1f);
    late.start = 0.2f;
    SynthRecipe r{"two", {Tone(Waveform::Square, 100, 100, 0.1f), late}};
    const AudioClip c = Synth::Render(r);
    EXPECT_NEAR(c.Length(), 0.3, 1e-4);
    // The clip lasts 0.3 s, so a third of its frames is one 0.1 s slot: tone, gap, tone. The
    // ranges below stay a sample clear of the slot edges, where rounding may move a boundary.
    const std::size_t tenth = c.Frames() / 3;
    EXPECT_GT(Rms(c.Samples(), 0, tenth), 0.9f);
    EXPECT_EQ(Rms(c.Samples(), tenth + 1, 2 * tenth - 1), 0.0f);  // the gap between them
    EXPECT_GT(Rms(c.Samples(), 2 * tenth + 1, c.Frames()), 0.9f);

    // Loud sums are scaled down, not clipped.
    r.layers[1].start = 0;
    // Both squares now start together and add up to 2, and the gain makes that 6, far over the
    // ceiling. The peak must land exactly on it.
    r.gain = 3;
    EXPECT_FLOAT_EQ(Synth::Render(r).Peak(), Synth::kCeiling);
}

TEST(SynthTest, BadValuesAreLoggedAndReplaced) {
    SynthLayer bad = Tone(Waveform::Sine, -50, std::numeric_limits<float>::quiet_NaN(), -1);
    bad.envelope.sustain = 3;
    bad.duty = 2;
    LogCapture log;
    const AudioClip silent = Synth::Render(SynthRecipe{"broken", {bad}});
    EXPECT_TRUE(silent.Empty());  // duration 0 and release 0: nothing to hear, but no crash
    // The trailing space makes the name match as a whole word at its end, and the match is
    // case-sensitive, so a complaint about endFrequency cannot stand in for one about frequency.
    for (const char* what : {"frequency", "endFrequency", "duration", "sustain", "duty"}) {
        EXPECT_TRUE(log.Contains(std::string(what) + " ")) << what << "\n" << log.Text();
    }
    EXPECT_TRUE(log.Contains("'broken' layer 0")) << log.Text();

    // Cleared so that the messages of the previous recipe cannot satisfy the next check.
    log.Clear();
    SynthLayer huge = Tone(Waveform::Sine, 440, 440, 1e6f);
    EXPECT_NEAR(Synth::Render(SynthRecipe{"huge", {huge}}).Length(), Synth::kMaxSeconds, 1e-3);
    EXPECT_TRUE(log.Contains("huge")) << log.Text();

    log.Clear();
    EXPECT_TRUE(Synth::Render(SynthRecipe{"none", {}}).Empty());
    EXPECT_TRUE(log.Contains("no layers")) << log.Text();
}

}  // namespace
}  // namespace engine
