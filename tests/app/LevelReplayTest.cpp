// The replay file: what the keeper writes reads back the same, and a file that is not one (or
// holds a value the game never plays with) is refused with a line naming the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/LevelReplay.h"

namespace {

using app::LevelReplay;

// Builds the one filled-in replay that the tests below read back, alter or turn into JSON. The
// table of refused cases leans on its numbers: 91 frames in two runs, and events at frames 3, 3
// and 90. Whoever changes these must go through that table too.
LevelReplay Sample() {
    LevelReplay r;
    r.build = app::BuildVersion();
    r.contentHash = app::ContentHash("levels");
    r.platform = app::ReplayPlatform();
    // The text of a generator seeded with 7 and not yet drawn from, while the origin below names
    // 12345 draws. The round trip expects both back as written, so the two fields need not
    // describe the same moment.
    r.randomState = [] {
        std::ostringstream out;
        out << std::mt19937_64(7);
        return out.str();
    }();
    r.randomOrigin = engine::RandomOrigin{7, 12345};
    // Clocks of a level that starts mid-run, with values that decimal text would round.
    r.clocks = {11.733333333333496, 11.733333333333496, 11.72, 0.25f, 0.005f, 704, 0.0041666f,
                1.0 / 60.0,         0.013333333333333};
    r.screen = {1170, 2532, 3.0f, {141, 0, 102, 0}};
    r.secondsSinceInterstitial = 12.5;
    // The first reading is tiny on purpose: printed with six decimals it would come back as 0.
    r.wallClockReadings = {0.0000001, 41.25, 40.5};  // the system clock may be set back
    r.keys = {{"Level", 12}, {"Ids", std::string("{\"WayId\":3}")}, {"AudioVolume", 1.0f}, {"IsContinue", 1}};
    // Equal lengths in a row join into one run, so this gives {90, 1/60} and the longer frame
    // after it opens a second run, {1, 0.05}. That makes 91 frames, numbered 0 to 90.
    for (int i = 0; i < 90; ++i) r.AddFrame(1.0 / 60.0);
    r.AddFrame(0.05);
    engine::InputEvent down;
    down.type = engine::InputEventType::PointerDown;
    down.x = 360.5f;
    down.y = 900.25f;
    down.hasPosition = true;
    engine::InputEvent key;
    key.type = engine::InputEventType::KeyPress;
    key.key = engine::KeyCode::F3;
    engine::InputEvent up;
    up.type = engine::InputEventType::PointerUp;
    // Two events share frame 3, so frame numbers may repeat but not fall, and the order within a
    // frame has to survive. The last event sits on frame 90, the highest number allowed.
    r.events = {{3, down}, {3, key}, {90, up}};
    return r;
}

// Goes through ToText and FromText and compares with plain equality, not a tolerance, so a writer
// that rounds a double fails here.
TEST(LevelReplayFile, WhatIsWrittenReadsBackTheSame) {
    const LevelReplay a = Sample();
    std::string problem;
    const std::optional<LevelReplay> b = LevelReplay::FromText(a.ToText(), problem);
    ASSERT_TRUE(b) << problem;
    EXPECT_EQ(b->build, a.build);
    EXPECT_EQ(b->contentHash, a.contentHash);
    EXPECT_EQ(b->platform, a.platform);
    EXPECT_EQ(b->randomState, a.randomState);
    EXPECT_EQ(b->randomOrigin, a.randomOrigin);
    EXPECT_EQ(b->clocks.time, a.clocks.time);
    EXPECT_EQ(b->clocks.fixedTime, a.clocks.fixedTime);
    EXPECT_EQ(b->clocks.timeScale, a.clocks.timeScale);
    EXPECT_EQ(b->clocks.fixedDeltaTime, a.clocks.fixedDeltaTime);
    EXPECT_EQ(b->clocks.frameCount, a.clocks.frameCount);
    EXPECT_EQ(b->clocks.unscaledDeltaSeconds, a.clocks.unscaledDeltaSeconds);
    EXPECT_EQ(b->clocks.fixedStepBacklog, a.clocks.fixedStepBacklog);
    EXPECT_EQ(b->screen.width, 1170);
    EXPECT_EQ(b->screen.safeInsets, a.screen.safeInsets);
    EXPECT_EQ(b->secondsSinceInterstitial, a.secondsSinceInterstitial);
    EXPECT_EQ(b->wallClockReadings, a.wallClockReadings);
    // Takes the list by value, so the const replay is left alone and a sorted copy is returned.
    // Names differ within the sample, so sorting settles the order fully.
    auto sorted = [](auto keys) {  // the store has no order
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    EXPECT_EQ(sorted(b->keys), sorted(a.keys));
    EXPECT_EQ(b->frameRuns, (std::vector<std::pair<std::int64_t, double>>{{90, 1.0 / 60.0}, {1, 0.05}}));
    EXPECT_EQ(b->FrameCount(), 91);
    EXPECT_EQ(b->events, a.events);
}

// An absent time has to come back as an empty optional. A 0 in its place would read as an
// interstitial shown just now.
TEST(LevelReplayFile, NoInterstitialYetIsNull) {
    LevelReplay a = Sample();
    a.secondsSinceInterstitial.reset();
    std::string problem;
    const auto b = LevelReplay::FromText(a.ToText(), problem);
    ASSERT_TRUE(b) << problem;
    EXPECT_FALSE(b->secondsSinceInterstitial);
}

// Spoils one place at a time in a document that otherwise reads well, so the refusal must come
// from that place. This rests on the sample itself being accepted, which the round trip above
// checks.
TEST(LevelReplayFile, AFileThatIsNoReplayIsRefusedNamingTheField) {
    const nlohmann::json good = nlohmann::json::parse(Sample().ToText());
    struct Case {
        // Assigning through a JSON pointer creates a missing object member, which is how Coins and
        // Cheat get in although the sample has neither.
        const char* pointer;
        nlohmann::json value;
        const char* named;  // a piece of the problem
    };
    // Braced values become JSON: a list of name and value pairs turns into an object, other lists
    // into arrays, and an empty array needs json::array() because empty braces would give null.
    // For events, frame 91 is one past the last frame, and frame 2 placed at index 2 steps back
    // behind the two events at frame 3.
    const std::vector<Case> cases = {
        {"/format", "something-else", "not a Slowshot level replay"},
        {"/format_version", 2, "format_version"},
        {"/build", 3, "build"},
        {"/platform", nullptr, "platform"},
        {"/clocks/time_scale", -1, "time_scale"},
        {"/clocks/fixed_delta_time", 0, "fixed_delta_time"},
        {"/clocks/frame_count", -5, "frame_count"},
        {"/clocks/fixed_step_backlog", 1e300, "fixed_step_backlog"},
        {"/screen/width", 0, "width"},
        {"/screen/safe_insets", {1, 2, 3}, "safe_insets"},
        {"/ads/seconds_since_interstitial", "soon", "seconds_since_interstitial"},
        {"/ads/wall_clock_readings", 5, "wall_clock_readings"},
        {"/ads/wall_clock_readings/1", "later", "wall_clock_readings"},
        {"/ads/wall_clock_readings/1", 1e12, "wall_clock_readings"},
        {"/keys/Level", 0, "Level"},
        {"/keys/Level", 1.5, "Level"},
        {"/keys/Coins", -1, "Coins"},
        {"/keys/AudioVolume", 2.0, "AudioVolume"},
        {"/keys/IsContinue", 2, "IsContinue"},
        {"/keys/Ids", 5, "Ids"},
        {"/keys/Cheat", 1, "does not keep"},
        {"/random_origin", {{"seed", 7}}, "random_origin"},
        {"/random_origin", {{"seed", -7}, {"draws", 1}}, "random_origin"},
        {"/random_origin", {{"seed", 7}, {"draws", "many"}}, "random_origin"},
        {"/random_origin", 7, "random_origin"},
        {"/frame_seconds", nlohmann::json::array(), "frame_seconds"},
        {"/frame_seconds/0", {0, 0.016}, "frame_seconds"},
        {"/frame_seconds/0", {90, -0.01}, "frame_seconds"},
        {"/frame_seconds/0", {9000000000, 0.016}, "frame_seconds"},
        {"/events/0", {91, "up"}, "events"},
        {"/events/2", {2, "up"}, "events"},
        {"/events/0", {3, "fly 1 2"}, "events"},
        {"/events/0", {3, "down 1e30 2"}, "events"},
        {"/events/0", {3, "up # hidden"}, "events"},
        {"/events/0", "up", "events"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled value from hiding the next.
        nlohmann::json doc = good;
        doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
        std::string problem;
        EXPECT_FALSE(LevelReplay::FromText(doc.dump(), problem)) << c.pointer;
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.pointer << ": " << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
    // Here members are removed instead of changed. The random_state member is required even though
    // the sample also has a random_origin, which can replace what the text says but not the member
    // itself.
    for (const char* member :
         {"clocks", "keys", "screen", "ads", "frame_seconds", "events", "random_state"}) {
        nlohmann::json doc = good;
        doc.erase(member);
        std::string problem;
        EXPECT_FALSE(LevelReplay::FromText(doc.dump(), problem)) << member;
        EXPECT_NE(problem.find(member), std::string::npos) << problem;
    }
}

TEST(LevelReplayFile, TextThatIsNoJsonOrTooLargeIsRefused) {
    std::string problem;
    // The third text begins with a complete JSON object, so a parser that stops at its end would
    // miss the rest. The last is one byte over the size limit.
    for (const std::string& text : {std::string("not json"), std::string("[1,2]"), std::string("{\"a\":1} x"),
                                    std::string(LevelReplay::kMaxFileBytes + 1, ' ')}) {
        EXPECT_FALSE(LevelReplay::FromText(text, problem));
        EXPECT_FALSE(problem.empty());
    }
}

TEST(LevelReplayFile, TheContentHashTellsFilesApart) {
    // Pins the written form as well: the algorithm's name, a colon and sixteen hex digits. These
    // digits are the offset basis of 64-bit FNV-1a, the value that hash starts from.
    EXPECT_EQ(app::ContentHash(""), "fnv1a64:cbf29ce484222325");
    EXPECT_NE(app::ContentHash("levels a"), app::ContentHash("levels b"));
}

}  // namespace

// The generator's text differs between standard libraries (libstdc++ adds its position); a file
// that names the seed and draws plays from them, whatever text it holds, and one without them
// must hold this library's text.
TEST(LevelReplayFile, TheRandomOriginStandsForAnotherLibrarysText) {
    nlohmann::json doc = nlohmann::json::parse(Sample().ToText());
    // Three numbers cannot be the state of a std::mt19937_64, which holds 312 words, so the read
    // below can succeed only if the origin is used in place of the text.
    doc["random_state"] = "1 2 3";
    std::string problem;
    const std::optional<LevelReplay> read = LevelReplay::FromText(doc.dump(), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->randomOrigin, (engine::RandomOrigin{7, 12345}));

    // The document still holds the unusable text from above. With the origin gone nothing can
    // stand in for it, and the problem must name the text's own member.
    doc.erase("random_origin");
    EXPECT_FALSE(LevelReplay::FromText(doc.dump(), problem));
    EXPECT_NE(problem.find("random_state"), std::string::npos) << problem;
}
