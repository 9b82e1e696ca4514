// The link form of a level replay: what is written reads back the same, bit for bit, and bytes
// that are not one (cut short, a count past what follows, a value the game never plays with)
// are refused with one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/LevelReplay.h"
#include "app/LevelReplayLink.h"

namespace {

using app::LevelReplay;
using app::LevelReplayLink;

engine::InputEvent Pointer(engine::InputEventType type, float x, float y) {
    engine::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.hasPosition = true;
    return e;
}

LevelReplay Sample() {
    LevelReplay r;
    r.build = app::BuildVersion();
    r.contentHash = app::ContentHash("levels");
    r.platform = app::ReplayPlatform();
    r.randomOrigin = engine::RandomOrigin{0xfedcba9876543210ull, 123456};
    r.clocks = {11.733333333333496, 11.733333333333496, 11.72, 0.25f, 0.005f, 704, 0.0041666f,
                1.0 / 60.0,         0.013333333333333};
    r.screen = {1170, 2532, 3.0f, {141, 0, 102, 0.5f}};
    r.secondsSinceInterstitial = 12.5;
    r.keys = {{"Level", 12},
              {"Ids", std::string("{\"WayId\":3,\"WindowIds\":[true,false]}")},
              {"Coins", 2147483647},
              {"AudioVolume", 0.25f},
              {"FirstSession", -7}};
    // The page's frames, whole microseconds that vary, and the desktop's 1/60 s, which is not.
    for (int i = 0; i < 90; ++i) r.AddFrame(1.0 / 60.0);
    for (const int micros : {16700, 16600, 33400, 16700, 16700, 8300, 250000, 0})
        r.AddFrame(double(micros) / 1e6);
    r.AddFrame(0.05);
    engine::InputEvent key;
    key.type = engine::InputEventType::KeyPress;
    key.key = engine::KeyCode::F3;
    engine::InputEvent lift;
    lift.type = engine::InputEventType::PointerUp;
    engine::InputEvent quit;
    r.events = {{0, Pointer(engine::InputEventType::PointerDown, 360.5f, 900.25f)},
                {3, key},
                {3, Pointer(engine::InputEventType::PointerMove, 359.9455f, -12.0f)},
                {40, Pointer(engine::InputEventType::PointerMove, 1e-30f, 48000.0f)},
                {41, Pointer(engine::InputEventType::PointerUp, 361.0f, 901.0f)},
                {90, lift},
                {98, quit}};
    return r;
}

TEST(LevelReplayLink, WhatIsWrittenReadsBackBitForBit) {
    const LevelReplay a = Sample();
    const std::optional<std::string> bytes = LevelReplayLink::ToBytes(a);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(LevelReplayLink::LooksLikeLink(*bytes));
    std::string problem;
    const std::optional<LevelReplay> b = LevelReplayLink::FromBytes(*bytes, problem);
    ASSERT_TRUE(b) << problem;
    EXPECT_EQ(b->build, a.build);
    EXPECT_EQ(b->contentHash, a.contentHash);
    EXPECT_EQ(b->platform, a.platform);
    EXPECT_TRUE(b->randomState.empty());
    EXPECT_EQ(b->randomOrigin, a.randomOrigin);
    EXPECT_EQ(b->clocks.time, a.clocks.time);
    EXPECT_EQ(b->clocks.unscaledTime, a.clocks.unscaledTime);
    EXPECT_EQ(b->clocks.fixedTime, a.clocks.fixedTime);
    EXPECT_EQ(b->clocks.timeScale, a.clocks.timeScale);
    EXPECT_EQ(b->clocks.fixedDeltaTime, a.clocks.fixedDeltaTime);
    EXPECT_EQ(b->clocks.frameCount, a.clocks.frameCount);
    EXPECT_EQ(b->clocks.deltaTime, a.clocks.deltaTime);
    EXPECT_EQ(b->clocks.unscaledDeltaSeconds, a.clocks.unscaledDeltaSeconds);
    EXPECT_EQ(b->clocks.fixedStepBacklog, a.clocks.fixedStepBacklog);
    EXPECT_EQ(b->screen.width, a.screen.width);
    EXPECT_EQ(b->screen.height, a.screen.height);
    EXPECT_EQ(b->screen.pointScale, a.screen.pointScale);
    EXPECT_EQ(b->screen.safeInsets, a.screen.safeInsets);
    EXPECT_EQ(b->secondsSinceInterstitial, a.secondsSinceInterstitial);
    EXPECT_EQ(b->keys, a.keys);
    EXPECT_EQ(b->frameRuns, a.frameRuns);  // doubles compared exactly
    EXPECT_EQ(b->events, a.events);
    // Ten seconds of the desktop's frames are one run: a byte more than one frame.
    LevelReplay steady = a;
    steady.events.clear();
    steady.frameRuns = {{1, 1.0 / 60.0}};
    const std::size_t one = LevelReplayLink::ToBytes(steady)->size();
    steady.frameRuns = {{600, 1.0 / 60.0}};
    EXPECT_EQ(LevelReplayLink::ToBytes(steady)->size(), one + 1);
}

TEST(LevelReplayLink, AReplayALinkCannotNameIsNotWritten) {
    LevelReplay fromText = Sample();
    fromText.randomOrigin.reset();  // a state read from a file's text has no seed and draws
    EXPECT_FALSE(LevelReplayLink::ToBytes(fromText));
    LevelReplay manyDraws = Sample();
    manyDraws.randomOrigin->draws = LevelReplayLink::kMostDraws + 1;
    EXPECT_FALSE(LevelReplayLink::ToBytes(manyDraws));
    LevelReplay otherHash = Sample();
    otherHash.contentHash = "sha1:abc";
    EXPECT_FALSE(LevelReplayLink::ToBytes(otherHash));
}

TEST(LevelReplayLink, EveryCutAndEveryFlippedByteIsRefusedOrReadWithinBounds) {
    const std::string good = *LevelReplayLink::ToBytes(Sample());
    std::string problem;
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(LevelReplayLink::FromBytes(good.substr(0, size), problem)) << size;
        EXPECT_FALSE(problem.empty());
    }
    // A flipped byte may still be a replay (another position, another frame length), but one the
    // file's reader would take too: within every bound, never a crash.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const unsigned char bits : {0x01, 0x80, 0xff}) {
            std::string bad = good;
            bad[at] = char(static_cast<unsigned char>(bad[at]) ^ bits);
            problem.clear();
            const std::optional<LevelReplay> read = LevelReplayLink::FromBytes(bad, problem);
            if (!read) {
                EXPECT_FALSE(problem.empty());
                EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
                continue;
            }
            EXPECT_LE(read->FrameCount(), LevelReplay::kMostFrames);
            for (const auto& [frame, event] : read->events) EXPECT_LT(frame, read->FrameCount());
            for (const auto& [name, value] : read->keys) EXPECT_TRUE(app::LevelReplayKeyAccepts(name, value));
        }
    }
}

TEST(LevelReplayLink, BytesThatAreNoLinkAreRefusedNamingWhy) {
    const std::string good = *LevelReplayLink::ToBytes(Sample());
    struct Case {
        std::string bytes;
        const char* named;
    };
    std::string otherVersion = good;
    otherVersion[2] = 9;
    const std::vector<Case> cases = {
        {"{\"format\":\"slowshot-level-replay\"}", "not a Slowshot replay link"},
        {otherVersion, "another version"},
        {good + "x", "goes on after"},
        {std::string(LevelReplayLink::kMostBytes + 1, 'S'), "larger than a link"},
        // A count far past the bytes that follow: refused before anything is made for it.
        {std::string("SR\x01\xff\xff\xff\xff\x0f", 8), "longer than it can be"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(LevelReplayLink::FromBytes(c.bytes, problem)) << c.named;
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    }
    // Values the file's reader refuses are refused here too.
    auto refused = [](LevelReplay r) {
        std::string problem;
        const std::optional<std::string> bytes = LevelReplayLink::ToBytes(r);
        return bytes && !LevelReplayLink::FromBytes(*bytes, problem) && !problem.empty();
    };
    LevelReplay level0 = Sample();
    level0.keys[0].second = 0;
    EXPECT_TRUE(refused(level0));
    LevelReplay twice = Sample();
    twice.keys.push_back(twice.keys[0]);
    EXPECT_TRUE(refused(twice));
    LevelReplay late = Sample();
    late.events.emplace_back(late.FrameCount(), late.events.back().second);
    EXPECT_TRUE(refused(late));
    LevelReplay longFrame = Sample();
    longFrame.AddFrame(11.0);
    EXPECT_TRUE(refused(longFrame));
    LevelReplay far = Sample();
    far.events[0].second.x = 1e9f;
    EXPECT_TRUE(refused(far));
    LevelReplay noScreen = Sample();
    noScreen.screen.width = 0;
    EXPECT_TRUE(refused(noScreen));
}

TEST(LevelReplayLink, TheFirstFramesOfALevelKeepTheirInput) {
    const LevelReplay a = Sample();
    const LevelReplay cut = a.FirstFrames(41);
    EXPECT_EQ(cut.FrameCount(), 41);
    ASSERT_EQ(cut.events.size(), 4u);
    EXPECT_EQ(cut.events.back().first, 40);
    EXPECT_EQ(a.FirstFrames(1000).FrameCount(), a.FrameCount());
    EXPECT_EQ(a.FirstFrames(95).frameRuns.back(), (std::pair<std::int64_t, double>{2, 0.0167}));
}

}  // namespace

// Not a check but the tool behind the link sizes in docs/replay-format.md: with
// SLOWSHOT_LINK_FROM=DIR it writes the link form of each kept replay file there beside it
// (FILE.link); scripts/measure-replay-links deflates them as the page does.
TEST(LevelReplayLinkTool, WritesTheLinkFormOfKeptReplays) {
    const char* dir = std::getenv("SLOWSHOT_LINK_FROM");
    if (!dir) GTEST_SKIP() << "set SLOWSHOT_LINK_FROM=DIR to write link forms";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string problem;
        const std::optional<LevelReplay> level = LevelReplay::FromText(text, problem);
        ASSERT_TRUE(level) << entry.path() << ": " << problem;
        const std::optional<std::string> bytes = LevelReplayLink::ToBytes(*level);
        ASSERT_TRUE(bytes) << entry.path();
        std::ofstream(entry.path().string() + ".link", std::ios::binary) << *bytes;
    }
}
