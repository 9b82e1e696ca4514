// Each hand-made level played through by a bot that fires every stop along the path the content
// file states for its obstacle (a straight line, a prop, or a steered curve within a human drag).

#include <gtest/gtest.h>

#include "tests/content/ShotBot.h"

namespace ContentTest {
namespace {

class HandMadeLevel : public ::testing::TestWithParam<int> {};

TEST_P(HandMadeLevel, EveryStopClearsAlongItsStatedPath) {
    const int level = GetParam();
    ContentWorld w(level);
    ASSERT_TRUE(w.Load());
    ShotBot bot(w);
    std::vector<ShotBot::StopReport> reports;
    const bool won = bot.PlayLevel(reports);
    std::string story;
    for (const auto& r : reports) {
        story += "stop " + std::to_string(r.stop) + " (" + r.obstacle +
                 "): " + (r.cleared ? "cleared" : "NOT cleared") + ", " + std::to_string(r.killed) + "/" +
                 std::to_string(r.enemies) + " killed, dragged " +
                 std::to_string(static_cast<int>(r.dragged)) + " px" +
                 (r.problem.empty() ? "" : ", " + r.problem) + "\n";
    }
    EXPECT_TRUE(won) << "level " << level << ":\n" << story;
    EXPECT_EQ(Errors(w.World().Log()), "") << story;
}

INSTANTIATE_TEST_SUITE_P(Levels1To20, HandMadeLevel, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ContentTest
