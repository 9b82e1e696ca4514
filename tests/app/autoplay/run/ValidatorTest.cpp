// The validator on the fixture levels: one line a level in level and seed order and a summary;
// exit code 0 when every run is cleared at the first try, 1 when one is not (with the reason on
// its line); the same through real worker processes, one of which dies mid-job.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "app/autoplay/run/AutoplayOptions.h"
#include "app/autoplay/run/CurveReport.h"
#include "app/autoplay/run/Validator.h"
#include "tests/app/autoplay/FixtureLevels.h"
#include "tests/game/support/ScreenKit.h"

namespace {

using app::autoplay::ValidationScenes;
using app::autoplay::ValidationSummary;
using app::autoplay::Validator;

// Checks the validator's report, its random seeds, the SVG curve drawn from level reports, and the
// command line flags that set up such runs. The validator tests share one path: options and the
// fixture scenes go into Run, the text lands in a string stream, and LinesOf filters it by prefix
// so that single runs can be checked by index. The curve test skips the validator and builds its
// reports by hand, and the flag tests stop at the parsed options without starting a run. Wording,
// level numbers and colours are compared literally, so changing the output means changing the
// tests.
std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The position argument 0 limits the match to the start of the line, so text found further
        // in does not count.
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
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(lines[0].rfind("level 3 seed 1: cleared", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("level 4 seed 2: cleared", 0), 0u) << lines[3];
    EXPECT_NE(lines[0].find("shots 1 stops 1 enemies 2 props 1"), std::string::npos) << lines[0];
    EXPECT_EQ(summary.cleared, 4);
    EXPECT_GT(summary.gameSeconds, 0.0);
    const auto sums = LinesOf(out.str(), "summary: ");
    // At least three summary lines are required rather than an exact number, so further ones can
    // be added as long as the cleared count stays first.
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
    EXPECT_NE(lines[1].find(": NOT CLEARED"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("stop 1 lost"), std::string::npos) << lines[1];
    // The 7 is kBoxedLevel written out, and the run starts one level below it, at 6, to show that
    // a cleared level does not hide the failure of the next.
    EXPECT_NE(out.str().find("summary: not cleared: level 7 seed 1"), std::string::npos) << out.str();
}

TEST(Validator, RunsInWorkerProcessesAndReportsAWorkerThatDiedWithItsJob) {
    Validator::Options o;
    o.first = AutoplayTest::kDeadlyLevel - 1;
    // kDeadlyLevel is 66 by the texts expected below, so the range is 65 to 67, with the dying job
    // in the middle. No time limit is set here because the fixture worker passes its own 120
    // seconds to Work.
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
    // A cleared run after the deadly one shows that losing a worker costs its job and does not end
    // the whole validation.
    EXPECT_EQ(lines[2].rfind("level 67 seed 1: cleared", 0), 0u) << lines[2];
    EXPECT_EQ(summary.workers, 2);
}

TEST(Validator, GivesEveryLevelAndSeedItsOwnRandomSeedAndReplaysOneOnRequest) {
    using app::autoplay::MixSeed;
    EXPECT_NE(MixSeed(21, 1), MixSeed(22, 1));
    EXPECT_NE(MixSeed(21, 1), MixSeed(21, 2));
    // Swapped arguments must differ too, which rules out a plain sum or exclusive or: 1 + 2 and 2
    // + 1 would give both runs the same seed.
    EXPECT_NE(MixSeed(1, 2), MixSeed(2, 1));
    EXPECT_EQ(MixSeed(21, 1), MixSeed(21, 1));

    GameTest::ScopedAds ads;
    Validator::Options o;
    o.first = 3;
    o.last = 3;
    o.seeds = 2;
    o.maxGameSeconds = 120.0;
    std::ostringstream out;
    EXPECT_EQ(Validator::Run(o, Fixture(), out), 0) << out.str();
    auto lines = LinesOf(out.str(), "level ");
    ASSERT_EQ(lines.size(), 2u) << out.str();
    // Index 1 is level 3 seed 2, so the printed number must be MixSeed(3, 2), the value needed to
    // replay that run.
    EXPECT_NE(lines[1].find("random seed " + std::to_string(MixSeed(3, 2))), std::string::npos) << lines[1];
    EXPECT_NE(lines[0].find("difficulty "), std::string::npos) << lines[0];
    EXPECT_NE(out.str().find("summary: different layouts: "), std::string::npos) << out.str();

    // The same options are used again, still for level 3, but a given randomSeed now takes the
    // place of the mixed one. Seeds drops to 1 so that one line is expected, and a new stream
    // keeps the first run's lines out of the count.
    o.seeds = 1;
    o.randomSeed = 99;
    std::ostringstream again;
    EXPECT_EQ(Validator::Run(o, Fixture(), again), 0) << again.str();
    lines = LinesOf(again.str(), "level ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("random seed 99"), std::string::npos) << lines[0];
}

// Three reports are enough for every mark: level 3 stands for the hand-made levels, level 30 for
// the generated ones, and level 30's second seed is the run not cleared.
TEST(CurveReport, DrawsHandMadeAndGeneratedLevelsApartAndMarksARunNotCleared) {
    app::autoplay::LevelReport a;
    a.level = 3;
    a.cleared = true;
    a.enemies = 2;
    a.gameSeconds = 12.0;
    app::autoplay::LevelReport b = a;
    b.level = 30;
    b.enemies = 7;
    // Copied after b was changed, so c is also level 30. The two then differ in seed, result and
    // enemies (7 against 9), which gives the spread mark something to show.
    app::autoplay::LevelReport c = b;
    c.seed = 2;
    c.cleared = false;
    c.enemies = 9;
    const std::string svg = app::autoplay::CurveSvg({a, b, c});
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("#2b6cb0"), std::string::npos) << "hand-made";
    EXPECT_NE(svg.find("#dd6b20"), std::string::npos) << "generated";
    EXPECT_NE(svg.find("#c53030"), std::string::npos) << "the run not cleared";
    EXPECT_NE(svg.find("class='spread'"), std::string::npos) << "level 30's two seeds differ";
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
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
        {{"--validate", "1-200", "--report", "curve.svg"}, nullptr},
        {{"--report", "curve.svg"}, "--report needs --validate"},
    };
    // Each case gets a new parser and new options, so a flag set by one case cannot make the next
    // one pass or fail.
    for (const FlagCase& c : cases) {
        CLI::App cli;
        app::autoplay::AutoplayOptions o;
        app::autoplay::AddFlags(cli, o);
        std::vector<std::string> reversed(c.args.rbegin(), c.args.rend());
        cli.parse(reversed);
        // Parsing lets a value like "dance" or "9-3" through; the reason for refusing it comes
        // from this second step, which must follow parse.
        const auto error = app::autoplay::FinishFlags(o);
        if (!c.error) {
            EXPECT_FALSE(error.has_value()) << c.args.front() << ": " << error.value_or("");
        } else {
            // An assert, because the next line dereferences the optional; a missing error ends the
            // test here and the remaining cases are not run.
            ASSERT_TRUE(error.has_value()) << c.args.front();
            EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
        }
    }
    CLI::App cli;
    app::autoplay::AutoplayOptions o;
    app::autoplay::AddFlags(cli, o);
    cli.parse(std::vector<std::string>{"1-40", "--validate", "2", "--seeds"});  // reversed, as CLI11 takes it
    // The range text "1-40" is checked as the two numbers 1 and 40, and only once the flags have
    // been accepted.
    ASSERT_FALSE(app::autoplay::FinishFlags(o).has_value());
    EXPECT_EQ(o.first, 1);
    EXPECT_EQ(o.last, 40);
    EXPECT_EQ(o.seeds, 2);
}

}  // namespace
