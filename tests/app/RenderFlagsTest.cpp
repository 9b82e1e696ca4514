// The drawing flags of the command line: what combinations are refused, and the real executable
// drawing offscreen: a screenshot at a frame or a time, the benchmark lines, and the one line
// that says what to do when there is no display.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/CommandLine.h"

namespace fs = std::filesystem;

namespace {

// Puts a program name in front, as a real argument list has, so the cases below hold flags alone.
// The list is taken by value, so the insert does not touch the caller's copy.
app::ParseResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "slowshot");
    return app::ParseCommandLine(args);
}

// What one run of the executable left behind: its exit code, and standard output and error mixed
// into one text.
struct Output {
    int code = -1;
    std::string text;
};

// Runs the executable through the shell and waits for it. The env text goes in front of the
// program, so it may be empty or a command such as env with its own flags. Nothing is quoted, so
// paths passed in args must hold no spaces or shell characters. The process id in the file name
// keeps test processes running side by side from sharing a capture file.
Output RunGame(const std::string& env, const std::string& args) {
    const fs::path out =
        fs::temp_directory_path() / ("slowshot-flags-" + std::to_string(::getpid()) + ".txt");
    // The order of the redirections matters: standard error is pointed at wherever standard output
    // goes at that moment, so the file has to come first.
    const std::string cmd =
        env + " " + std::string(SLOWSHOT_BINARY) + " " + args + " >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    Output o;
    // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only when
    // WIFEXITED holds. Otherwise the result is -1, which no exit code can equal.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    o.text = ss.str();
    fs::remove(out);
    return o;
}

// A scratch folder that lives as long as the test. The destructor also runs when an ASSERT or a
// skip leaves the test early. The name depends on the process alone, so two of these alive at once
// would share a folder and the second would empty it.
struct RunDir {
    fs::path dir = fs::temp_directory_path() / ("slowshot-flags-run-" + std::to_string(::getpid()));
    RunDir() {
        // A folder left by an earlier process with the same id would otherwise bring old pictures
        // and saved data into this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunDir() { fs::remove_all(dir); }
    // Starts with a space so that it can be appended straight to other flags.
    std::string Data() const { return " --data-dir " + (dir / "data").string(); }
};

}  // namespace

TEST(RenderFlags, ParsesAndRefusesWhatCannotWork) {
    const app::ParseResult shot =
        Parse({"--offscreen", "--gles", "--screenshot", "a.png", "--at-time", "1.5"});
    ASSERT_FALSE(shot.ShouldExit()) << shot.message;
    EXPECT_TRUE(shot.options.offscreen);
    EXPECT_TRUE(shot.options.gles);
    EXPECT_EQ(shot.options.screenshotPath, "a.png");
    // The fallback of -1 turns a missing time into a failed comparison instead of an exception.
    EXPECT_DOUBLE_EQ(shot.options.atTime.value_or(-1), 1.5);
    EXPECT_FALSE(shot.options.atFrame);
    EXPECT_EQ(Parse({"--benchmark-frames", "300"}).options.benchmarkFrames, 300);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The lowest accepted values differ: frames count from 1, so 0 is refused, while the two time
    // flags start at 0 and are tried with -1.
    const Case refused[] = {
        {{"--headless", "--screenshot", "a.png"}, "--headless"},
        {{"--headless", "--benchmark-frames", "10"}, "--headless"},
        {{"--headless", "--offscreen"}, "--headless"},
        {{"--at-frame", "3"}, "need --screenshot"},
        {{"--screenshot", "a.png", "--at-frame", "0"}, "from 1"},
        {{"--screenshot", "a.png", "--at-time", "-1"}, "0 or more"},
        {{"--screenshot", "a.png", "--at-frame", "2", "--at-time", "1"}, "excludes"},
        {{"--screenshot", "a.png", "--benchmark-frames", "5"}, "separate"},
        {{"--benchmark-frames", "-5"}, "from 1"},
        {{"--benchmark-frames", "0"}, "from 1"},
        {{"--gl-reset-at", "-1"}, "0 or more"},
        {{"--headless", "--gl-reset-at", "1"}, "--headless"},
    };
    for (const Case& c : refused) {
        const app::ParseResult r = Parse(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.front();
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

TEST(RenderFlags, WithoutADisplayItSaysHowToRunAndExits2) {
    // Both variables are removed for the child process alone, so the test gives the same answer on
    // a desktop that has a display.
    const Output o = RunGame("env -u DISPLAY -u WAYLAND_DISPLAY", "--data-dir /tmp/slowshot-nodisplay");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.text.find("--headless"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("xvfb-run -a ./play"), std::string::npos) << o.text;
    fs::remove_all("/tmp/slowshot-nodisplay");
}

TEST(RenderFlags, OffscreenScreenshotsAtAFrameOrATime) {
    RunDir run;
    const fs::path atFrame = run.dir / "frame.png", atTime = run.dir / "time.png";
    Output o = RunGame("", "--offscreen --screenshot " + atFrame.string() + " --at-frame 3" + run.Data());
    // Both halves are needed. Exit code 2 is shared by other refusals, such as bad flags, and
    // those must fail the test instead of skipping it.
    if (o.code == 2 && o.text.find("GL context") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << o.text;
    EXPECT_EQ(o.code, 0) << o.text;
    EXPECT_TRUE(fs::exists(atFrame));
    EXPECT_NE(o.text.find("after 3 frames"), std::string::npos) << o.text;

    o = RunGame("", "--offscreen --gles --screenshot " + atTime.string() + " --at-time 0.5" + run.Data());
    EXPECT_EQ(o.code, 0) << o.text;
    EXPECT_TRUE(fs::exists(atTime));
    EXPECT_NE(o.text.find("after 30 frames"), std::string::npos) << o.text;  // 0.5 s of 1/60 s frames

    // A run that ends first is not reported as a success.
    o = RunGame("", "--offscreen --frames 2 --screenshot " + (run.dir / "never.png").string() +
                        " --at-frame 5" + run.Data());
    // Two frames are run and the picture is due at frame 5. Code 1 sets a run that ended too soon
    // apart from a refusal, which gives 2.
    EXPECT_EQ(o.code, 1) << o.text;
    EXPECT_NE(o.text.find("ended before the screenshot"), std::string::npos) << o.text;
    EXPECT_FALSE(fs::exists(run.dir / "never.png"));

    // A picture that cannot be written is refused, with the exit code of every refusal.
    o = RunGame("",
                "--offscreen --screenshot " + (run.dir / "no" / "such" / "dir.png").string() + run.Data());
    EXPECT_EQ(o.code, 2) << o.text;
    EXPECT_NE(o.text.find("could not be written"), std::string::npos) << o.text;
}

// The game's own scene through a replaced GL context (as after a phone's lost GPU): the frame
// after it is the frame a run without it draws, pixel for pixel, and play goes on.
TEST(RenderFlags, AContextReplacedMidRunDrawsTheSameFrames) {
    RunDir run;
    const fs::path plain = run.dir / "plain.png", reset = run.dir / "reset.png";
    // Seed and picture time are the same for both runs. With frames of 1/60 s, a reset at 1.0 s
    // and a picture at 1.5 s leave about 30 frames drawn on the new context before the comparison.
    const std::string common = " --offscreen --seed 7 --at-time 1.5";
    // The two runs get data folders of their own, a and b, so the second cannot start from
    // anything the first one saved.
    Output o =
        RunGame("", "--screenshot " + plain.string() + common + " --data-dir " + (run.dir / "a").string());
    if (o.code == 2 && o.text.find("GL context") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << o.text;
    ASSERT_EQ(o.code, 0) << o.text;
    o = RunGame("", "--screenshot " + reset.string() + common + " --gl-reset-at 1.0 --data-dir " +
                        (run.dir / "b").string());
    ASSERT_EQ(o.code, 0) << o.text;
    // Without these two messages the pictures could match simply because no context was ever
    // replaced.
    EXPECT_NE(o.text.find("replacing the GL context"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("rebuilt on the new GL context"), std::string::npos) << o.text;
    EXPECT_EQ(o.text.find("OpenGL reported error"), std::string::npos) << o.text;
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A file that cannot be opened reads as an empty string, so two missing pictures would count
    // as equal without this check.
    ASSERT_FALSE(bytes(plain).empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the sentence below and not the raw
    // bytes of two PNG files.
    EXPECT_TRUE(bytes(plain) == bytes(reset))
        << "the frame after the reset differs from the frame without it";
}

// Timings depend on the machine, so the labels are checked and not the figures. The frame count is
// the exception: it must repeat the 20 given on the command line.
TEST(RenderFlags, BenchmarkPrintsSceneAndBareFigures) {
    RunDir run;
    const Output o = RunGame("", "--offscreen --benchmark-frames 20" + run.Data());
    if (o.code == 2 && o.text.find("GL context") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << o.text;
    EXPECT_EQ(o.code, 0) << o.text;
    EXPECT_NE(o.text.find("benchmark: scene median"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("benchmark: bare clear-and-present median"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("(20 frames)"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("scene/bare median"), std::string::npos) << o.text;
}
