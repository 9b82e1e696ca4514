// The validator on the fixture levels: one line a level in level and seed order and a summary;
// exit code 0 when every run is cleared at the first try, 1 when one is not (with the reason on
// its line); the same through real worker processes, one of which dies mid-job.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "app/autoplay/AutoplayOptions.h"
#include "app/autoplay/Validator.h"
#include "tests/app/autoplay/FixtureLevels.h"
#include "tests/game/support/ScreenKit.h"

namespace {

using app::autoplay::ValidationScenes;
using app::autoplay::ValidationSummary;
using app::autoplay::Validator;

// Runs the validator over short ranges of fixture levels and reads its printed report back, then
// feeds command lines to the flag parser. The validator tests fill an Options, let Run write into
// a string stream, and use LinesOf to pull out the run lines ("level ") or the summary lines
// ("summary: "). Line counts are asserted before a line is indexed, so a short report stops the
// test instead of reading past the vector. The expected texts spell out level numbers that must
// agree with the constants from FixtureLevels.h.
std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at index 0, so this is a starts-with
        // test. "summary: not cleared: level 7 seed 1" is therefore not counted as a run line.
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

ValidationScenes Fixture() {
    return {&AutoplayTest::RegisterFixtureScenes, AutoplayTest::kScene};
}

TEST(Validator, PrintsALineALevelAndASummaryAndPassesWhenEveryRunIsCleared) {
    GameTest::ScopedAds ads;
    Validator::Options o;
    o.first = 3;
    o.last = 4;
    o.seeds = 2;
    o.maxGameSeconds = 120.0;
    std::ostringstream out;
    ValidationSummary summary;
    EXPECT_EQ(Validator::Run(o, Fixture(), out, &summary), 0) << out.str();
    const auto lines = LinesOf(out.str(), "level ");
    // Levels 3 and 4 with two seeds make 2 x 2 = 4 runs, so index 0 is level 3 seed 1 and index 3
    // is level 4 seed 2.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(lines[0].rfind("level 3 seed 1: cleared", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("level 4 seed 2: cleared", 0), 0u) << lines[3];
    EXPECT_NE(lines[0].find("shots 1 stops 1 enemies 2 props 1"), std::string::npos) << lines[0];
    EXPECT_EQ(summary.cleared, 4);
    EXPECT_GT(summary.gameSeconds, 0.0);
    const auto sums = LinesOf(out.str(), "summary: ");
    ASSERT_GE(sums.size(), 3u);
    EXPECT_EQ(sums[0], "summary: cleared at the first try: 4 of 4 runs");
}

TEST(Validator, FailsWhenALevelCannotBeClearedAndSaysWhichAndWhy) {
    GameTest::ScopedAds ads;
    Validator::Options o;
    o.first = AutoplayTest::kBoxedLevel - 1;
    o.last = AutoplayTest::kBoxedLevel;
    o.maxGameSeconds = 120.0;
    std::ostringstream out;
    EXPECT_EQ(Validator::Run(o, Fixture(), out), 1) << out.str();
    const auto lines = LinesOf(out.str(), "level ");
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_NE(lines[0].find(": cleared"), std::string::npos) << lines[0];
    // The match is case-sensitive, so ": NOT CLEARED" cannot satisfy the ": cleared" check used
    // for the level before it.
    EXPECT_NE(lines[1].find(": NOT CLEARED"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("stop 1 lost"), std::string::npos) << lines[1];
    EXPECT_NE(out.str().find("summary: not cleared: level 7 seed 1"), std::string::npos) << out.str();
}

// The fixture worker calls _Exit(3) when it reads the deadly level, before any work on it, which
// is where the 3 in the expected reason comes from. The levels on either side must still be
// reported as cleared, and in order, although two processes share the three jobs.
TEST(Validator, RunsInWorkerProcessesAndReportsAWorkerThatDiedWithItsJob) {
    Validator::Options o;
    o.first = AutoplayTest::kDeadlyLevel - 1;
    o.last = AutoplayTest::kDeadlyLevel + 1;
    o.workers = 2;
    o.workerCommand = {AUTOPLAY_FIXTURE_WORKER};
    std::ostringstream out;
    ValidationSummary summary;
    EXPECT_EQ(Validator::Run(o, Fixture(), out, &summary), 1) << out.str();
    const auto lines = LinesOf(out.str(), "level ");
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0].rfind("level 65 seed 1: cleared", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("NOT CLEARED"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("the worker ended with exit code 3"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("level 67 seed 1: cleared", 0), 0u) << lines[2];
    EXPECT_EQ(summary.workers, 2);
}

struct FlagCase {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
};

TEST(AutoplayFlags, AreCheckedWithOneLineOfReason) {
    const std::vector<FlagCase> cases = {
        {{"--autoplay"}, nullptr},
        {{"--autoplay", "miss", "--levels", "3"}, nullptr},
        {{"--validate", "1-40", "--seeds", "3"}, nullptr},
        {{"--validate", "12"}, nullptr},
        {{"--autoplay", "dance"}, "--autoplay takes clear, miss, continue or restart"},
        {{"--levels", "2"}, "--levels needs --autoplay"},
        {{"--validate", "9-3"}, "--validate takes FIRST-LAST"},
        {{"--validate", "0-3"}, "--validate takes FIRST-LAST"},
        {{"--validate", "a-b"}, "--validate takes FIRST-LAST"},
        {{"--seeds", "2"}, "--seeds needs --validate"},
        {{"--validate", "1-2", "--seeds", "0"}, "--seeds must be 1 to"},
        {{"--validate", "1-2", "--autoplay"}, "--validate and --autoplay are separate runs"},
    };
    for (const FlagCase& c : cases) {
        CLI::App cli;
        app::autoplay::AutoplayOptions o;
        app::autoplay::AddFlags(cli, o);
        // CLI11 takes a vector of arguments from its back, so {"--validate", "12"} has to go in as
        // {"12", "--validate"}.
        std::vector<std::string> reversed(c.args.rbegin(), c.args.rend());
        cli.parse(reversed);
        const auto error = app::autoplay::FinishFlags(o);
        if (!c.error) {
            EXPECT_FALSE(error.has_value()) << c.args.front() << ": " << error.value_or("");
        } else {
            ASSERT_TRUE(error.has_value()) << c.args.front();
            // The expected text is compared as a prefix, which lets a case such as "--seeds must
            // be 1 to" leave out the upper limit.
            EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
        }
    }
    // Read in CLI11's order this is --seeds 2 --validate 1-40, so it also shows that --seeds may
    // come before the flag it depends on.
    CLI::App cli;
    app::autoplay::AutoplayOptions o;
    app::autoplay::AddFlags(cli, o);
    cli.parse(std::vector<std::string>{"1-40", "--validate", "2", "--seeds"});  // reversed, as CLI11 takes it
    ASSERT_FALSE(app::autoplay::FinishFlags(o).has_value());
    EXPECT_EQ(o.first, 1);
    EXPECT_EQ(o.last, 40);
    EXPECT_EQ(o.seeds, 2);
}

}  // namespace
