/*
 * Checks what ParseCommandLine makes of an argument list, without starting the game. Each test
 * passes the flags through Parse, which puts the program's name in front, and then looks at the
 * options of the result, or at its exit code and message. Good lines must not ask to exit, refused
 * ones must give code 2 and a single line of text, and help gives code 0. The tests are
 * independent, apart from the process environment, which the data directory test changes while it
 * runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "app/CommandLine.h"

using app::ParseCommandLine;

namespace {

// Takes the list by value, so the name is inserted into a copy and the caller's list, such as a
// row of the refusal table, is left as it was.
app::ParseResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "slowshot");
    return ParseCommandLine(args);
}

}  // namespace

TEST(CommandLine, ReadsEveryFlag) {
    auto r = Parse({"--headless", "--frames", "600", "--trace", "t.jsonl", "--record", "r.txt", "--data-dir",
                    "/tmp/x", "--seed", "42"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_EQ(r.options.tracePath, "t.jsonl");
    EXPECT_EQ(r.options.recordPath, "r.txt");
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    // An assertion rather than an expectation: reading through an empty optional on the next line
    // would be undefined, so the test has to stop here.
    ASSERT_TRUE(r.options.seed);
    EXPECT_EQ(*r.options.seed, 42u);
}

TEST(CommandLine, APhonesScreenForTesting) {
    auto r = Parse(
        {"--offscreen", "--window-size", "1080x1920", "--point-scale", "3", "--safe-insets", "141,0,102,0"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    // The extra parentheses are needed because EXPECT_EQ is a macro: the preprocessor does not
    // group by braces, so the comma inside them would split the argument in two. The same holds
    // for the array of insets below.
    EXPECT_EQ(r.options.windowSize, (std::pair{1080, 1920}));
    EXPECT_EQ(r.options.pointScale, 3.0f);
    EXPECT_EQ(r.options.safeInsets, (std::array<float, 4>{141, 0, 102, 0}));
}

TEST(CommandLine, BadInputIsOneLineAndExitCodeTwo) {
    // Each row must be refused for its own reason. Files such as /dev/null exist, so those rows
    // test the combination of flags and not a missing file. The large numbers catch wrapping:
    // 1180591620717411303424 is 2^70 and 18446744073709551616 is 2^64, and both would become 0 if
    // cut to 64 bits. The path /dev/../dev/null names the same file as /dev/null in other letters,
    // so comparing the two texts would miss it.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames", "x"},
        {"--frames", "-3"},
        {"--seed", "abc"},
        {"--script", "/no/such/file"},
        {"--config", "/no/such/config.toml"},
        {"--content", "/no/such/levels.json"},
        {"--frames"},
        // a phone's screen for testing
        {"--window-size", "720"},
        {"--window-size", "0x1280"},
        {"--window-size", "720x1280x3"},
        {"--point-scale", "0"},
        {"--point-scale", "nan"},
        {"--safe-insets", "10,20,30"},
        {"--safe-insets", "10,-1,0,0"},
        {"--safe-insets", "1,2,3,4,5"},
        // 0 would run without end
        {"--frames", "0"},
        {"--benchmark-frames", "0"},
        {"--autoplay", "--levels", "0"},
        // beyond the type, or not plain digits
        {"--frames", "1180591620717411303424"},
        {"--frames", "0x10"},
        {"--seed", "-3"},
        {"--seed", "99999999999999999999999"},
        {"--seed", "18446744073709551616"},
        {"--at-frame", "+1", "--screenshot", "a.png"},
        // what a data directory cannot be
        {"--data-dir", ""},
        {"--data-dir", "/tmp/a\nb"},
        // flags the validator would ignore
        {"--validate", "1", "--script", "/dev/null"},
        {"--validate", "1", "--record", "r.txt"},
        {"--validate", "1", "--frames", "5"},
        {"--validate", "1", "--offscreen"},
        {"--validate", "1", "--screenshot", "a.png"},
        // two players at once, a script recorded over itself
        {"--autoplay", "--script", "/dev/null"},
        {"--script", "/dev/null", "--record", "/dev/../dev/null"},
        // a replay plays its own input, store and screen; frames out need drawn frames
        {"--replay", "/no/such/replay.json"},
        {"--replay", "/dev/null", "--autoplay"},
        {"--replay", "/dev/null", "--script", "/dev/null"},
        {"--replay", "/dev/null", "--data-dir", "/tmp/x"},
        {"--replay", "/dev/null", "--window-size", "100x100"},
        // a shared replay too, but it may name the data directory it falls back to
        {"--shared-replay", "/dev/null", "--replay", "/dev/null"},
        {"--shared-replay", "/dev/null", "--autoplay"},
        {"--shared-replay", "/dev/null", "--record", "/tmp/x"},
        {"--shared-replay", "/dev/null", "--point-scale", "2"},
        {"--frames-out", "/no/such/dir"},
        {"--headless", "--frames-out", "/tmp"}};
    for (const auto& c : cases) {
        auto r = Parse(c);
        // One row holds a lone flag, so the second word is read only when there is one.
        EXPECT_EQ(r.exitCode, 2) << c[0] << " " << (c.size() > 1 ? c[1] : "");
        // This also covers the directory name with a line break in it: the message may not repeat
        // that break as it stands.
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
        // With a start position of 0, rfind can match only at the beginning, so this tests for a
        // prefix.
        EXPECT_EQ(r.message.rfind("slowshot: ", 0), 0u) << r.message;
    }
}

// The accepted side of the limits in the refusal table: 1 frame and 1 level where 0 is refused,
// and the seed 2^64 - 1 where 2^64 is refused.
TEST(CommandLine, TheEdgesOfEachNumberAreTaken) {
    auto r = Parse({"--frames", "1", "--seed", "18446744073709551615", "--data-dir", "/tmp/x"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_EQ(r.options.frames, 1);
    EXPECT_EQ(*r.options.seed, UINT64_MAX);
    r = Parse({"--seed", "0", "--autoplay", "--levels", "1"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_EQ(*r.options.seed, 0u);
    EXPECT_EQ(r.options.autoplay.levels, 1);
}

TEST(CommandLine, AReplayWithItsPictures) {
    // The same output flag is refused together with --headless, so --offscreen is what makes this
    // line acceptable.
    auto r = Parse({"--replay", "/dev/null", "--offscreen", "--frames-out", "/tmp", "--trace", "t.jsonl"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_EQ(r.options.replayPath, "/dev/null");
    EXPECT_EQ(r.options.framesOutDir, "/tmp");
}

TEST(CommandLine, ASharedReplayFallsBackOnTheDataDirectory) {
    // The data directory is kept here, while --replay refuses to be given one.
    auto r = Parse({"--data-dir", "/tmp/x", "--shared-replay", "/tmp/shared", "--trace", "t.jsonl"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_EQ(r.options.sharedReplayPath, "/tmp/shared");
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
}

TEST(CommandLine, HelpExitsZeroWithTheFlags) {
    auto r = Parse({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag : {"--headless", "--frames", "--script", "--record", "--trace", "--data-dir",
                             "--config", "--seed", "--content", "--report"}) {
        EXPECT_NE(r.message.find(flag), std::string::npos) << flag;
    }
}

TEST(CommandLine, DataDirDefaultsToXdgThenHome) {
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // text after setenv. An unset variable and an empty one both read as "" here.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(Parse({}).options.dataDir, "/tmp/xdg/slowshot");
    // XDG_DATA_HOME comes first, so it has to be gone before the path built from HOME can show.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Parse({}).options.dataDir, "/home/player/.local/share/slowshot");
    if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}

TEST(CommandLine, TheKillCamFlagIsOffUnlessGiven) {
    EXPECT_FALSE(Parse({"--validate", "1-3"}).options.killCam);
    auto r = Parse({"--validate", "1-3", "--kill-cam"});
    ASSERT_FALSE(r.ShouldExit()) << r.message;
    EXPECT_TRUE(r.options.killCam);
}
