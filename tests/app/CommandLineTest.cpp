#include <gtest/gtest.h>

#include <cstdlib>

#include "app/CommandLine.h"

using app::ParseCommandLine;

namespace {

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
    ASSERT_TRUE(r.options.seed);
    EXPECT_EQ(*r.options.seed, 42u);
}

TEST(CommandLine, BadInputIsOneLineAndExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {{"--bogus"},
                                                         {"--frames", "x"},
                                                         {"--frames", "-3"},
                                                         {"--seed", "abc"},
                                                         {"--script", "/no/such/file"},
                                                         {"--config", "/no/such/config.toml"},
                                                         {"--content", "/no/such/levels.json"},
                                                         {"--frames"}};
    for (const auto& c : cases) {
        auto r = Parse(c);
        EXPECT_EQ(r.exitCode, 2) << c[0];
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
        EXPECT_EQ(r.message.rfind("slowshot: ", 0), 0u) << r.message;
    }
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
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(Parse({}).options.dataDir, "/tmp/xdg/slowshot");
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
