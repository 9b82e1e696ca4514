/*
 * Checks how vibration requests are counted, limited and reported. Each test calls Vibration and
 * then looks at its counters, at the "vibrate" lines a trace listener collected, or at the
 * captured log, so no motor is needed.
 */
#include "engine/platform/Vibration.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace {

using engine::Vibration;

class VibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vibration::ResetForTests();
        // The listener captures this, so TearDown must remove it before the fixture is destroyed,
        // or a later trace line would reach a dead object.
        m_listener = engine::Trace::AddListener([this](const nlohmann::ordered_json& line) {
            // The empty default lets lines without a type pass by instead of throwing.
            if (line.value("type", "") == "vibrate") m_lines.push_back(line);
        });
    }
    void TearDown() override {
        engine::Trace::RemoveListener(m_listener);
        Vibration::Shutdown();
    }
    int m_listener = 0;
    std::vector<nlohmann::ordered_json> m_lines;
};

TEST_F(VibrationTest, TimedAndDefaultRequestsAreCountedAndTraced) {
    Vibration::Vibrate(50);
    Vibration::VibrateDefault();

    EXPECT_EQ(Vibration::RequestCount(), 2);
    // Holds the latest request, so the default length has replaced the 50.
    EXPECT_EQ(Vibration::LastMilliseconds(), Vibration::kDefaultMilliseconds);
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_EQ(m_lines[0]["ms"], 50);
    EXPECT_EQ(m_lines[0]["kind"], "timed");
    EXPECT_EQ(m_lines[1]["ms"], Vibration::kDefaultMilliseconds);
    EXPECT_EQ(m_lines[1]["kind"], "default");
}

TEST_F(VibrationTest, NonPositiveLengthIsRefusedWithALogLineAndNotCounted) {
    engine::LogCapture log;
    Vibration::Vibrate(0);
    Vibration::Vibrate(-20);

    EXPECT_EQ(Vibration::RequestCount(), 0);
    EXPECT_TRUE(m_lines.empty());
    // One log line per refusal: zero is turned away just as -20 is.
    EXPECT_EQ(log.Count("refused a request"), 2) << log.Text();
}

TEST_F(VibrationTest, OverlongRequestIsCutToTheLimit) {
    engine::LogCapture log;
    Vibration::Vibrate(Vibration::kMaxMilliseconds * 10);

    EXPECT_EQ(Vibration::RequestCount(), 1);
    // The counter and the trace both carry the shortened length, not the tenfold one asked for.
    EXPECT_EQ(Vibration::LastMilliseconds(), Vibration::kMaxMilliseconds);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0]["ms"], Vibration::kMaxMilliseconds);
    EXPECT_TRUE(log.Contains("is cut to")) << log.Text();
}

TEST_F(VibrationTest, WithoutAMotorARequestIsADebugLine) {
    engine::LogCapture log;
    Vibration::Vibrate(30);
    // The "no motor" wording is expected only on a machine without one, so elsewhere the check is
    // skipped.
    if (Vibration::HasMotor()) GTEST_SKIP() << "this machine has a rumble device";
    EXPECT_TRUE(log.Contains("30 ms (no motor)")) << log.Text();
}

}  // namespace
