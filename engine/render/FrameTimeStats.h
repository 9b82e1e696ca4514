#pragma once
// Median, 95th percentile and worst of a set of frame times, for --benchmark-frames.

#include <string>
#include <vector>

namespace engine {

struct FrameTimeStats {
    int frames = 0;
    double median = 0;  ///< seconds
    double p95 = 0;     ///< seconds; the nearest-rank 95th percentile
    double worst = 0;   ///< seconds

    /// Stats of `seconds` (any order); all zero for an empty set.
    static FrameTimeStats From(std::vector<double> seconds);
    /// "median 3.21 ms, p95 4.02 ms, worst 9.87 ms (600 frames)".
    std::string Describe() const;
};

}  // namespace engine
