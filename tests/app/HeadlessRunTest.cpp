// Runs the real executable headless and reads its trace, as a person debugging a run would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// A directory of its own for one test, deleted when the object goes out of scope, which also
// happens when a failed assertion leaves the test early. The name joins the process id and the
// running test's name, so tests in parallel processes do not meet. It must be made inside a
// running test, and two alive at once in the same test would share one directory.
struct RunDir {
    fs::path dir;
    RunDir() {
        dir = fs::temp_directory_path() / ("slowshot-run-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, so the run starts from an
        // empty directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunDir() { fs::remove_all(dir); }
};

// Counts the trace lines that hold every given field with the given value.
int CountLines(const std::vector<nlohmann::json>& lines, const std::map<std::string, std::string>& fields) {
    int n = 0;
    for (const auto& l : lines) {
        bool all = true;
        // The key is looked for before it is read, since reading a missing key of a const object
        // is not allowed. Values are compared as strings, so a field holding the number 120 does
        // not match "120".
        for (const auto& [key, value] : fields) all = all && l.contains(key) && l[key] == value;
        n += all ? 1 : 0;
    }
    return n;
}

// A run that is told nothing: no variable of a developer's shell reaches it.
void ForgetAccountVariables() {
    // The game is started as a child process and inherits this environment, so clearing it here is
    // enough. Removing a variable that is not set does no harm.
    for (const char* name :
         {"SLOWSHOT_ADS_ENABLED", "SLOWSHOT_ADS_SDK_KEY", "SLOWSHOT_ADS_BANNER_ID",
          "SLOWSHOT_ADS_INTERSTITIAL_ID", "SLOWSHOT_ADS_REWARDED_ID", "SLOWSHOT_ADS_BANNER_ID_IOS",
          "SLOWSHOT_ADS_INTERSTITIAL_ID_IOS", "SLOWSHOT_ADS_REWARDED_ID_IOS", "SLOWSHOT_ADS_LOCAL_FILL_RATE",
          "SLOWSHOT_ADS_LOCAL_LOAD_LATENCY_S", "SLOWSHOT_ADS_LOCAL_INTERSTITIAL_COUNTDOWN_S",
          "SLOWSHOT_ADS_LOCAL_REWARDED_COUNTDOWN_S", "SLOWSHOT_ADS_LOCAL_FAIL"})
        ::unsetenv(name);
}

// Runs the game through the shell and waits for it, so its trace can be read as soon as this
// returns. The arguments are split by the shell, and all output is dropped.
int RunGame(const std::string& args) {
    std::string cmd = std::string(SLOWSHOT_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // Anything but a normal exit becomes -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Parses one JSON document per line. A malformed line throws and so fails the test, while a file
// that cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadTrace(const fs::path& p) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

TEST(HeadlessRun, RunsTheFramesAskedAndTracesTheRun) {
    RunDir run;
    fs::path trace = run.dir / "trace.jsonl";
    ASSERT_EQ(RunGame("--headless --frames 120 --data-dir " + (run.dir / "data").string() + " --trace " +
                      trace.string()),
              0);
    auto lines = ReadTrace(trace);
    // Checked before the last line is read below, since back() on an empty list is undefined.
    ASSERT_FALSE(lines.empty());
    bool sawScene = false;
    for (const auto& l : lines) {
        // The three fields belong to every line of a trace, whatever its type.
        ASSERT_TRUE(l.contains("t") && l.contains("frame") && l.contains("type")) << l.dump();
        sawScene |= l["type"] == "scene" && l["event"] == "loaded";
    }
    EXPECT_TRUE(sawScene);
    EXPECT_EQ(lines.back()["frame"], 120);
    // A headless frame counts as 1/60 s, so 120 frames end at 2.0 s. The small tolerance allows
    // for rounding in the time.
    EXPECT_NEAR(lines.back()["t"].get<double>(), 2.0, 1e-6);
    EXPECT_TRUE(fs::exists(run.dir / "data" / "prefs.sqlite3"));
}

TEST(HeadlessRun, ScriptedQuitEndsTheRunAndABadScriptIsRefused) {
    RunDir run;
    fs::path script = run.dir / "input.txt";
    // The temporary stream is destroyed at the end of this statement, which writes the file out
    // before the game opens it.
    std::ofstream(script) << "0.50 down 360 900\n0.60 up\n1.00 quit\n";
    fs::path trace = run.dir / "trace.jsonl";
    ASSERT_EQ(RunGame("--headless --script " + script.string() + " --data-dir " + run.dir.string() +
                      " --trace " + trace.string()),
              0);
    // The quit at 1.00 s falls on frame 60, at 60 frames a second, and one more frame is allowed
    // for.
    EXPECT_LE(ReadTrace(trace).back()["frame"].get<int>(), 61);

    // Opening the file again empties it, so the unknown word "jump" is all the script holds.
    std::ofstream(script) << "0.50 jump 1 2\n";
    EXPECT_EQ(RunGame("--headless --script " + script.string() + " --data-dir " + run.dir.string()), 2);
}

TEST(HeadlessRun, ABrokenContentFileIsOneLineAndExitTwo) {
    std::ifstream shippedIn(SLOWSHOT_SHIPPED_CONTENT, std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(shippedIn)), std::istreambuf_iterator<char>());
    // With a wrong path the second case would shrink to the junk alone and no longer test a whole
    // document with bytes after it.
    ASSERT_FALSE(shipped.empty());
    struct Case {
        std::string text;
        std::string line;  // after "<file>: "
    };
    // The first number is beyond the largest double, about 1.8e308. In the second case the
    // explicit length of 5 keeps the NUL and the four letters after it, where a plain C string
    // would end at the NUL and add nothing.
    const std::vector<Case> cases = {
        {R"({"version": 1e999})", "/version: holds a number too large"},
        // The whole shipped file, then a NUL byte and junk: the document alone is not the file.
        {shipped + std::string("\0junk", 5), "(document): has bytes after its JSON document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Made anew for each case and removed at the end of the loop body, so no store or error
        // text carries over to the next.
        RunDir run;
        const fs::path content = run.dir / "levels.json";
        const fs::path err = run.dir / "stderr.txt";
        std::ofstream(content, std::ios::binary) << c.text;
        // The variable is set in front of the command, so it reaches this one run and not the
        // test's own environment. Error output goes to a file here, since its text is what is
        // checked.
        const std::string cmd = "SLOWSHOT_CONTENT=" + content.string() + " " + SLOWSHOT_BINARY +
                                " --headless --frames 1 --data-dir " + (run.dir / "data").string() +
                                " >/dev/null 2>" + err.string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::ifstream in(err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << "the problem once, nothing else";
        EXPECT_NE(lines[0].find(content.string() + ": " + c.line), std::string::npos) << lines[0];
    }
}

// A newcomer's first run: a fresh data directory, no configuration file, no variables. The house
// ads play the whole loop: the banner, the rewarded continue after a loss, and the interstitial
// on NEXT (the first of a run is always due).
TEST(HeadlessRun, AFreshRunWithNoConfigurationShowsTheHouseBannerRewardedAndInterstitial) {
    ForgetAccountVariables();
    RunDir run;
    fs::path trace = run.dir / "trace.jsonl";
    ASSERT_EQ(RunGame("--headless --autoplay continue --levels 2 --data-dir " + (run.dir / "data").string() +
                      " --trace " + trace.string()),
              0);
    auto lines = ReadTrace(trace);
    // Exact counts stand for what must happen once in the run. The checks with "at least" are for
    // loads, rewards and continues, which may come more than once.
    EXPECT_EQ(CountLines(lines, {{"call", "ShowBanner"}, {"outcome", "shown"}}), 1);
    EXPECT_EQ(CountLines(lines, {{"type", "analytics"}, {"event", "banner_started"}}), 1);
    EXPECT_GE(CountLines(lines, {{"callback", "banner.loaded"}}), 1);
    EXPECT_GE(CountLines(lines, {{"call", "ShowRewardedAd"}, {"outcome", "showing"}}), 1);
    EXPECT_GE(CountLines(lines, {{"callback", "rewarded.received_reward"}}), 1);
    EXPECT_GE(CountLines(lines, {{"type", "status"}, {"from", "Lose"}, {"to", "Play"}}), 1) << "the continue";
    EXPECT_EQ(CountLines(lines, {{"call", "ShowInterstitial"}, {"outcome", "showing"}}), 1);
    EXPECT_EQ(CountLines(lines, {{"callback", "interstitial.hidden"}}), 1);
    // Nor does it warn about ads.
    for (const auto& l : lines) {
        // Only log lines above info count, so ordinary notes about ads are allowed.
        if (l["type"] != "log" || l["level"] == "info" || l["level"] == "debug") continue;
        const std::string text = l["text"];
        for (const char* word : {"ads", "Applovin", "Banner", "Interstitial", "Rewarded"})
            EXPECT_EQ(text.find(word), std::string::npos) << text;
    }
}

// A countdown far past any range (1e308 s would hold the house ad, and the level, for ever) is
// refused with one line naming the variable, and the ads run on their defaults.
TEST(HeadlessRun, ATuningValueOutsideItsRangeIsRefusedAndTheLevelsStillFinish) {
    ForgetAccountVariables();
    RunDir run;
    fs::path trace = run.dir / "trace.jsonl";
    ::setenv("SLOWSHOT_ADS_LOCAL_INTERSTITIAL_COUNTDOWN_S", "1e308", 1);
    ::setenv("SLOWSHOT_ADS_LOCAL_LOAD_LATENCY_S", "1e9", 1);
    // The code is kept in a variable so that the environment can be cleared before anything is
    // asserted. A failed assertion returns at once and would leave the bad values for the tests
    // that follow.
    const int exitCode = RunGame("--headless --autoplay clear --levels 2 --data-dir " +
                                 (run.dir / "data").string() + " --trace " + trace.string());
    ForgetAccountVariables();
    ASSERT_EQ(exitCode, 0);
    auto lines = ReadTrace(trace);
    EXPECT_EQ(CountLines(lines, {{"callback", "interstitial.hidden"}}), 1);
    int refusals = 0;
    for (const auto& l : lines) {
        if (l["type"] != "log") continue;
        const std::string text = l["text"];
        // The refusal may not repeat the value, neither as it was typed nor as a formatted number
        // would print it.
        EXPECT_EQ(text.find("1e308"), std::string::npos) << text;
        EXPECT_EQ(text.find("1e+308"), std::string::npos) << text;
        EXPECT_EQ(text.find("1e9"), std::string::npos) << text;
        refusals += text.find("environment variable SLOWSHOT_ADS_LOCAL_") != std::string::npos ? 1 : 0;
    }
    // One line for each variable set above. Both values are finite, so it is the upper bounds, 60
    // s for the countdown and 10 s for the latency, that refuse them.
    EXPECT_EQ(refusals, 2);
}

TEST(HeadlessRun, AdsTurnedOffInTheConfigurationAskNothingOfTheNetwork) {
    // A variable wins over the file, so one that enables ads in the developer's shell would undo
    // the setting written below.
    ForgetAccountVariables();
    RunDir run;
    fs::path config = run.dir / "slowshot.toml";
    std::ofstream(config) << "[ads]\nenabled = false\n";
    fs::path trace = run.dir / "trace.jsonl";
    // 120 frames are 2 s of play, well past the default load latency of 0.5 s, so a request and
    // its answer would both have had time to show in the trace.
    ASSERT_EQ(RunGame("--headless --frames 120 --config " + config.string() + " --data-dir " +
                      (run.dir / "data").string() + " --trace " + trace.string()),
              0);
    auto lines = ReadTrace(trace);
    EXPECT_EQ(CountLines(lines, {{"type", "ad"}}), 0);
    EXPECT_EQ(CountLines(lines, {{"type", "analytics"}, {"event", "banner_started"}}), 0);
}
