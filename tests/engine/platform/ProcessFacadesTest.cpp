/*
 * Fills the process-wide facades with state, calls ResetProcessFacades and checks what is left.
 * The first test dirties preferences, trace, input, screen, time and the main-thread queue, and
 * expects defaults afterwards; the second asks for the trace to be kept and expects only that to
 * carry on. Since this state is shared by the whole process, both tests end with a plain reset
 * before they delete their directory.
 */
#include "engine/platform/ProcessFacades.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

using namespace engine;

// Whatever one game left in the process-wide facades, a reset leaves none of it for the next.
TEST(ProcessFacades, AResetLeavesNothingOfTheRunBefore) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("slowshot-facades-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("Level", 7);
    ASSERT_TRUE(Trace::Open((dir / "trace.jsonl").string()));
    InputRecorder recorder;
    ASSERT_TRUE(recorder.Open(dir / "input.txt"));
    Input::SetRecorder(&recorder);
    Input::QueuePointerDown(10, 10);
    // Queued input takes effect at BeginFrame, so the reset meets a button already held and, after
    // the second call, a quit already requested.
    Input::BeginFrame();
    Input::QueueQuit();
    Input::BeginFrame();
    Screen::SetSize(200, 100);
    Time::SetTimeScale(0.1f);
    bool ran = false;
    MainThreadQueue::Post([&ran] { ran = true; });

    ResetProcessFacades(42);

    EXPECT_FALSE(Input::GetMouseButton(Input::kPrimaryButton));
    EXPECT_FALSE(Input::QuitRequested());
    EXPECT_EQ(Input::Recorder(), nullptr);
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
    EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
    EXPECT_FALSE(Trace::Enabled());
    EXPECT_FALSE(PlayerPrefs::Store().IsOpen());
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Time::FrameCount(), 0);
    // The flag would be false anyway until the queue is run; running it here shows that the posted
    // task was dropped, not merely delayed.
    MainThreadQueue::RunPending();
    EXPECT_FALSE(ran);
    const int first = Random::Range(0, 1000000);
    // Seeding again restarts the sequence, so the first draw after it must equal the first draw
    // after the earlier reset.
    ResetProcessFacades(42);
    EXPECT_EQ(Random::Range(0, 1000000), first) << "the same seed draws the same numbers";

    ResetProcessFacades();
    std::filesystem::remove_all(dir);
}

// A run inside a traced process (the validator's levels with a trace) goes on writing to the
// caller's file; the rest is reset as ever.
TEST(ProcessFacades, AResetThatKeepsTheTraceWritesOnToTheSameFile) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("slowshot-facades-kept-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "trace.jsonl";
    ASSERT_TRUE(Trace::Open(file.string()));
    Trace::Emit("before", {});
    Screen::SetSize(200, 100);

    // The seed is spelled out only to reach the second argument.
    ResetProcessFacades(kResetRandomSeed, TraceOnReset::Keep);

    EXPECT_TRUE(Trace::Enabled());
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
    Trace::Emit("after", {});
    // Without Keep the reset ends tracing, and the file is read back only after that.
    ResetProcessFacades();
    EXPECT_FALSE(Trace::Enabled());
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding the earlier event shows the kept trace was not started afresh; finding the later one
    // shows that writing went on in the same file.
    EXPECT_NE(text.find("\"before\""), std::string::npos);
    EXPECT_NE(text.find("\"after\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
