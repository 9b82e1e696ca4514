/*
 * Clips are loaded from WAV files, converted to the mixer's rate, saved again and built from raw
 * samples, and the results are compared with numbers worked out by hand. WavBytes and Raw make the
 * file contents, and the fixture writes them into a fresh temporary directory that goes away after
 * each test. Bad input is expected to give an empty clip and a log line that names it, not an
 * exception.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A RIFF/WAVE file built byte by byte, independent of the code under test.
std::string WavBytes(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     const std::string& data) {
    std::string out;
    // WAV numbers go lowest byte first: 48000 is 0xBB80 and is written as 80 BB 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // This size counts what follows the field itself: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    u32(static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    // Bytes per second: 16-bit stereo at 48000 gives 48000 * 2 * 16 / 8 = 192000. The next field
    // is the size of one frame, 4 bytes in that case.
    u32(rate * channels * bits / 8);
    u16(static_cast<std::uint16_t>(channels * bits / 8));
    u16(bits);
    out += "data";
    u32(static_cast<std::uint32_t>(data.size()));
    out += data;
    return out;
}

// Copies the values' memory as it stands, so the bytes come out in the machine's own order, which
// on a little-endian machine is the order WAV uses. T has to be a plain number type.
template <typename T>
std::string Raw(const std::vector<T>& values) {
    std::string s(values.size() * sizeof(T), '\0');
    std::memcpy(s.data(), values.data(), s.size());
    return s;
}

struct TempDir : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the name it picked over the six X's in place, so it needs a writable
        // string, and the result is read back from that string.
        std::string pattern = (fs::temp_directory_path() / "slowshot-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to a loader. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
};

using AudioClipWavTest = TempDir;

TEST_F(AudioClipWavTest, SixteenBitStereoAtTheMixerRateKeepsItsSamples) {
    // Six values over two channels are three frames. Dividing by 32768 maps -32768 to exactly -1
    // and 16384 to 0.5, while 32767 stays just below 1.
    const std::vector<std::int16_t> pcm{16384, -16384, 32767, 0, -32768, 8192};
    const std::string path = Write("stereo.wav", WavBytes(1, 2, 48000, 16, Raw(pcm)));
    const AudioClip clip = AudioClip::LoadWav(path);
    ASSERT_EQ(clip.Channels(), 2);
    ASSERT_EQ(clip.Frames(), 3u);
    EXPECT_EQ(clip.SampleRate(), AudioMixer::kSampleRate);
    EXPECT_EQ(clip.Name(), path);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        EXPECT_NEAR(clip.Samples()[i], pcm[i] / 32768.0f, 1e-4) << i;
    }
    EXPECT_DOUBLE_EQ(clip.Length(), 3.0 / 48000.0);
}

TEST_F(AudioClipWavTest, OtherRatesAndEncodingsAreConvertedToTheMixerRate) {
    // 0.1 s of a constant level in three encodings; the length in seconds and the level survive.
    struct Case {
        const char* name;
        std::string bytes;
        int channels;
        float level;
    };
    // Eight-bit samples are unsigned around 128, so 192 is (192 - 128) / 128 = 0.5. In the last
    // case 8192 / 32768 = 0.25, and four channels are folded down to two without changing the
    // level.
    const Case cases[] = {
        {"u8-mono-22050.wav", WavBytes(1, 1, 22050, 8, std::string(2205, static_cast<char>(192))), 1, 0.5f},
        {"f32-mono-44100.wav", WavBytes(3, 1, 44100, 32, Raw(std::vector<float>(4410, -0.25f))), 1, -0.25f},
        {"s16-quad-48000.wav", WavBytes(1, 4, 48000, 16, Raw(std::vector<std::int16_t>(4800 * 4, 8192))), 2,
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClip clip = AudioClip::LoadWav(Write(c.name, c.bytes));
        ASSERT_FALSE(clip.Empty());
        EXPECT_EQ(clip.Channels(), c.channels);
        EXPECT_EQ(clip.SampleRate(), AudioMixer::kSampleRate);
        // Resampling may add or lose a few frames at the ends; 0.002 s allows for 96 of them at
        // 48000.
        EXPECT_NEAR(clip.Length(), 0.1, 0.002);
        // Away from the edges, where a resampler may ring.
        EXPECT_NEAR(clip.Sample(clip.Frames() / 2, 0), c.level, 0.02);
    }
}

TEST_F(AudioClipWavTest, BadFilesGiveAnEmptyClipAndALogLineNamingThem) {
    const std::string good = WavBytes(1, 1, 48000, 16, Raw(std::vector<std::int16_t>(100, 1000)));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Thirty bytes end inside the format chunk, which would need 36, so the truncated file breaks
    // off before any sample. The two files after it have a complete layout and are refused for
    // what their header says.
    const Case cases[] = {
        {"garbage.wav", "this is not a sound file at all, just words"},
        {"truncated.wav", good.substr(0, 30)},
        {"zero-channels.wav", WavBytes(1, 0, 48000, 16, std::string(200, '\0'))},
        {"unknown-format.wav", WavBytes(0x1234, 1, 48000, 16, std::string(200, '\0'))},
        {"empty.wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that exactly one line has to come from this file alone.
        LogCapture log;
        const AudioClip clip = AudioClip::LoadWav(Write(c.name, c.bytes));
        EXPECT_TRUE(clip.Empty());
        EXPECT_EQ(clip.Length(), 0.0);
        EXPECT_EQ(log.Count(c.name), 1) << log.Text();
    }
    LogCapture log;
    EXPECT_TRUE(AudioClip::LoadWav((dir / "missing.wav").string()).Empty());
    EXPECT_TRUE(log.Contains("missing.wav")) << log.Text();
    EXPECT_TRUE(AudioClip::LoadWavFromMemory("in-memory", nullptr, 0).Empty());
    EXPECT_TRUE(log.Contains("in-memory")) << log.Text();
}

TEST_F(AudioClipWavTest, ASavedClipLoadsBackWithinSixteenBitPrecision) {
    std::vector<float> samples;
    // A peak of 0.8 stays clear of full scale, so saving cannot clip. One 16-bit step is about
    // 0.00003, and the tolerance below leaves room for roughly three.
    for (int i = 0; i < 200; ++i) samples.push_back(std::sin(static_cast<float>(i) * 0.1f) * 0.8f);
    const AudioClip clip("sine", samples, 2, AudioMixer::kSampleRate);
    const std::string path = (dir / "sine.wav").string();
    ASSERT_TRUE(clip.SaveWav(path));
    const AudioClip back = AudioClip::LoadWav(path);
    ASSERT_EQ(back.Frames(), clip.Frames());
    ASSERT_EQ(back.Channels(), 2);
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back.Samples()[i], samples[i], 1e-4) << i;

    LogCapture log;
    // An empty clip and a directory that does not exist both make SaveWav return false, with one
    // log line each.
    EXPECT_FALSE(AudioClip().SaveWav(path));
    EXPECT_FALSE(clip.SaveWav((dir / "no-such-dir" / "x.wav").string()));
    EXPECT_EQ(log.Lines().size(), 2u) << log.Text();
}

TEST(AudioClipTest, AMalformedShapeGivesAnEmptyClip) {
    struct Case {
        // A piece of text that the log line must contain, so each case has to fail for its own
        // reason.
        const char* why;
        std::vector<float> samples;
        int channels;
        int rate;
    };
    // Three samples on three channels would make a whole frame, so only the channel count can be
    // at fault there. With two channels the same three samples leave half a frame over.
    const Case cases[] = {
        {"channels", {0.1f, 0.2f, 0.3f}, 3, 48000},
        {"rate", {0.1f}, 1, 0},
        {"whole number", {0.1f, 0.2f, 0.3f}, 2, 48000},
        {"finite", {0.1f, std::numeric_limits<float>::infinity()}, 1, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log;
        const AudioClip clip("bad", c.samples, c.channels, c.rate);
        EXPECT_TRUE(clip.Empty());
        EXPECT_TRUE(log.Contains(c.why)) << log.Text();
        EXPECT_TRUE(log.Contains("'bad'")) << log.Text();
    }
    const AudioClip ok("ok", {0.5f, -0.75f}, 1, 100);
    EXPECT_EQ(ok.Frames(), 2u);
    EXPECT_DOUBLE_EQ(ok.Length(), 0.02);
    // Peak takes absolute values: the loudest sample here is the negative one.
    EXPECT_EQ(ok.Peak(), 0.75f);
}

}  // namespace
}  // namespace engine
