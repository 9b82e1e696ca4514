#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessBackend.h"

using namespace engine;

namespace {

// Notes what the pointer did on each frame, as game code would see it.
struct PointerProbe : Component {
    std::vector<std::string> seen;
    void Update() override {
        if (Input::GetMouseButtonDown(0)) seen.push_back("down@" + std::to_string(Time::FrameCount()));
        if (Input::GetMouseButtonUp(0)) seen.push_back("up@" + std::to_string(Time::FrameCount()));
        if (Input::GetKeyDown(KeyCode::A)) seen.push_back("A@" + std::to_string(Time::FrameCount()));
    }
};

}  // namespace

TEST(FrameLoop, HeadlessClockAndFrameLimit) {
    Engine e;
    Input::Reset();
    HeadlessBackend backend(0.01, 400, 800);
    ASSERT_TRUE(backend.Init());
    EXPECT_EQ(Screen::Width(), 400);
    FrameLoopOptions options;
    options.maxFrames = 250;
    EXPECT_EQ(FrameLoop::Run(e, backend, options), 250);
    EXPECT_NEAR(Time::UnscaledNow(), 2.5, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 250);
}

TEST(FrameLoop, ScriptedInputArrivesOnTheFrameOfItsTime) {
    Engine e;
    Input::Reset();
    HeadlessBackend backend;  // 1/60 s a frame
    backend.Init();
    auto& probe = GameObject::Create("probe").AddComponent<PointerProbe>();
    ScriptedInput script;
    ASSERT_TRUE(script.LoadText("0.50 down 360 900\n0.60 move 380 880\n1.00 up\n1.50 key A\n2.00 quit\n").ok);
    FrameLoopOptions options;
    options.script = &script;
    std::int64_t frames = FrameLoop::Run(e, backend, options);
    EXPECT_EQ(frames, 120);  // the quit at 2.00 s ends the loop after its frame
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"down@30", "up@60", "A@90"}));
    EXPECT_NEAR(Input::MousePosition().y, 1280 - 880, 1e-3);
}

TEST(FrameLoop, BadStepFallsBackToSixtyHertz) {
    LogCapture log;
    HeadlessBackend backend(-1);
    EXPECT_DOUBLE_EQ(backend.Step(), HeadlessBackend::kDefaultStep);
    EXPECT_TRUE(log.Contains("not positive"));
}

namespace {

// A backend that owns its loop, as a browser page does: it keeps the frame and runs it when told.
struct PageLikeBackend final : PlatformBackend {
    std::function<bool()> frame;
    std::function<void()> ended;
    bool Init() override { return true; }
    double BeginFrame() override { return 0.01; }
    bool QuitRequested() const override { return Input::QuitRequested(); }
    void RunFrames(std::function<bool()> f, std::function<void()> e) override {
        frame = std::move(f);
        ended = std::move(e);
    }
};

}  // namespace

TEST(FrameLoop, ABackendThatOwnsItsLoopGetsFramesAfterStartReturned) {
    Engine e;
    Input::Reset();
    PageLikeBackend backend;
    std::int64_t endedAfter = -1;
    {
        FrameLoopOptions options;  // gone once Start returns: the loop must keep its own copy
        options.maxFrames = 3;
        FrameLoop::Start(e, backend, options, [&](std::int64_t frames) { endedAfter = frames; });
    }
    ASSERT_TRUE(backend.frame);
    EXPECT_EQ(Time::FrameCount(), 0);  // nothing ran inside Start
    int calls = 0;
    while (backend.frame()) ++calls;
    backend.ended();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(endedAfter, 3);
    EXPECT_NEAR(Time::UnscaledNow(), 0.03, 1e-9);
}

namespace {

// Input the way the game gets it live: a window's events arrive before a frame (while the
// backend polls), a bot's during one (from its Update), taking effect the frame after.
struct LiveInputBackend final : PlatformBackend {
    bool Init() override { return true; }
    double BeginFrame() override {
        if (Time::FrameCount() == 10) Input::QueueKeyDown(KeyCode::A);
        if (Time::FrameCount() == 11) Input::QueueKeyUp(KeyCode::A);
        return HeadlessBackend::kDefaultStep;
    }
    bool QuitRequested() const override { return Input::QuitRequested(); }
};

struct BotLikeFinger : Component {
    void Update() override {
        const std::int64_t frame = Time::FrameCount();
        if (frame == 3) Input::QueuePointerDown(100, 200);
        if (frame == 4) Input::QueuePointerUp(100, 200);
        if (frame == 20) {
            Input::QueuePointerDown(300, 300);
            Input::QueuePointerUp();
        }
        if (frame == 30) Input::QueueQuit();
    }
};

// Runs one game with `script` and a recorder writing to `recordPath`; what the probe saw.
std::vector<std::string> PlayAndRecord(PlatformBackend& backend, ScriptedInput* script, bool bot,
                                       const std::filesystem::path& recordPath) {
    Engine e;
    Input::Reset();
    backend.Init();
    auto& probe = GameObject::Create("probe").AddComponent<PointerProbe>();
    if (bot) GameObject::Create("bot").AddComponent<BotLikeFinger>();
    InputRecorder recorder;
    EXPECT_TRUE(recorder.Open(recordPath));
    Input::SetRecorder(&recorder);
    FrameLoopOptions options;
    options.script = script;
    options.maxFrames = 100;
    EXPECT_EQ(FrameLoop::Run(e, backend, options), 31);  // the quit ends it after its frame
    std::vector<std::string> seen = probe.seen;
    Input::Reset();
    return seen;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FrameLoop, ARecordingReplaysOnTheFramesItWasRecordedOnGenerationAfterGeneration) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("slowshot-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    LiveInputBackend live;
    const std::vector<std::string> played = PlayAndRecord(live, nullptr, true, dir / "live.txt");
    ASSERT_EQ(played, (std::vector<std::string>{"down@4", "up@5", "A@11", "down@21", "up@21"}));

    HeadlessBackend quiet;
    ScriptedInput first;
    ASSERT_TRUE(first.LoadFile(dir / "live.txt")) << ReadText(dir / "live.txt");
    EXPECT_EQ(PlayAndRecord(quiet, &first, false, dir / "replay.txt"), played) << ReadText(dir / "live.txt");
    // The replay's own recording is the same file: no drift from one generation to the next.
    EXPECT_EQ(ReadText(dir / "replay.txt"), ReadText(dir / "live.txt"));
    std::filesystem::remove_all(dir);
}
