/*
 * Sends live events through Input with an InputRecorder attached, then loads the written file with
 * ScriptedInput and checks that the same events come back, due on the same frames. Each recording
 * sits in an inner block, because the recorder's destructor ends it and the file is read after
 * that. Input and Screen hold static state, so the fixture sets them up before each test.
 */
#include "engine/input/InputRecorder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class InputRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        // Loading a script checks positions against the window size, so it must be known before a
        // recording is read back.
        Screen::SetSize(720, 1280);
        std::string pattern = (fs::temp_directory_path() / "slowshot-record-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and the pattern holds
        // the real name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        Input::Reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path m_dir;
};

TEST_F(InputRecorderTest, ARecordingParsesBackToTheSameEvents) {
    using T = InputEventType;
    const std::vector<InputEvent> live = {
        {.time = 1.5, .type = T::PointerDown, .x = 360, .y = 900, .hasPosition = true},
        {.time = 1.6, .type = T::PointerMove, .x = 380.25f, .y = 880.125f, .hasPosition = true},
        {.time = 2.0, .type = T::PointerUp},
        {.time = 2.0, .type = T::PointerUp, .x = 1, .y = -2, .hasPosition = true},
        {.time = 3.0, .type = T::KeyDown, .key = KeyCode::A},
        {.time = 3.1, .type = T::KeyUp, .key = KeyCode::A},
        {.time = 4.0, .type = T::KeyPress, .key = KeyCode::Alpha1},
        {.time = 1234.567891, .type = T::Quit},
    };
    {
        InputRecorder recorder;
        ASSERT_TRUE(recorder.Open(m_dir / "session.txt"));
        Input::SetRecorder(&recorder);
        for (const InputEvent& e : live) {
            InputEvent queued = e;
            queued.time = -7.0;  // the recorder stamps the time of the frame that applies it
            Input::Queue(queued);
            Input::BeginFrame(e.time);
        }
    }
    EXPECT_EQ(Input::Recorder(), nullptr);  // the recorder detached itself

    ScriptedInput replay;
    const ScriptedInput::LoadResult result = replay.LoadFile(m_dir / "session.txt");
    ASSERT_TRUE(result) << result.Message();
    ASSERT_EQ(replay.Events().size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(replay.Events()[i], live[i]) << "event " << i << ": " << replay.Events()[i].ToScriptLine();
    }
}

TEST_F(InputRecorderTest, AnOddTimeReplaysOnTheFrameItWasRecordedOn) {
    // Times that short decimals cannot hold: 2/3 has no finite expansion, and 1 + 1e-7 printed
    // with six decimals would become 1.000000.
    const double frames[] = {0.1234567, 0.14, 2.0 / 3.0, 1.0 + 1e-7};
    {
        InputRecorder recorder;
        ASSERT_TRUE(recorder.Open(m_dir / "times.txt"));
        Input::SetRecorder(&recorder);
        for (double t : frames) {
            Input::QueuePointerMove(1, 1);
            Input::BeginFrame(t);
        }
    }
    ScriptedInput replay;
    ASSERT_TRUE(replay.LoadFile(m_dir / "times.txt"));
    ASSERT_EQ(replay.Events().size(), 4u);
    double previousFrame = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double t = frames[i];
        // Halfway to the frame, for example 0.13172835 between 0.1234567 and 0.14. A recorded time
        // rounded down too far goes out here; one rounded up past t is missed by the Feed below.
        replay.Feed(previousFrame + (t - previousFrame) / 2);  // a frame before: not yet
        EXPECT_EQ(replay.FedCount(), i) << "event " << i << " came early";
        replay.Feed(t);
        EXPECT_EQ(replay.FedCount(), i + 1)
            << "event " << i << " came late: " << replay.Events()[i].ToScriptLine();
        previousFrame = t;
    }
}

TEST_F(InputRecorderTest, AnUnwritablePathIsReported) {
    LogCapture log;
    InputRecorder recorder;
    // The parent directories do not exist, and Open is expected to fail instead of making them.
    EXPECT_FALSE(recorder.Open(m_dir / "no" / "such" / "dir.txt"));
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_TRUE(log.Contains("dir.txt")) << log.Text();
    recorder.Record({.type = InputEventType::Quit}, 1.0);  // harmless when closed
}

}  // namespace
}  // namespace engine
