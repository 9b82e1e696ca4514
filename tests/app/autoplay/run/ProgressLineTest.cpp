/*
 * Checks the progress text, with the time left taken from the average pace so far, and that a line
 * given a plain file stays silent.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/autoplay/run/ProgressLine.h"

using app::autoplay::ProgressLine;

TEST(ProgressLine, SaysRunsClearedAndTimeLeftAtTheRunsPace) {
    // With no run done there is no pace, so no estimate.
    EXPECT_EQ(ProgressLine::Text(0, 400, 0, 0.0), "validate: 0 of 400 runs, 0 cleared");
    // 10 runs in 5 s: 390 more take about 195 s.
    EXPECT_EQ(ProgressLine::Text(10, 400, 9, 5.0),
              "validate: 10 of 400 runs, 9 cleared, about 3 min 15 s left");
    // 9999 runs at 2 s are 19998 s; the odd 18 s are dropped.
    EXPECT_EQ(ProgressLine::Text(1, 10000, 1, 2.0),
              "validate: 1 of 10000 runs, 1 cleared, about 5 h 33 min left");
    EXPECT_EQ(ProgressLine::Text(399, 400, 399, 399.0),
              "validate: 399 of 400 runs, 399 cleared, about 1 s left");
    EXPECT_EQ(ProgressLine::Text(399, 400, 399, 100.0),
              "validate: 399 of 400 runs, 399 cleared, under 1 s left");
    EXPECT_EQ(ProgressLine::Text(400, 400, 398, 400.0), "validate: 400 of 400 runs, 398 cleared");
}

TEST(ProgressLine, WritesNothingIntoAFileOrAPipe) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        ProgressLine line(file, 10);
        EXPECT_FALSE(line.Shown());
        line.Show(3, 2);
        line.Clear();
    }
    // Read after the block, so that output from the destructor would count too.
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
}
