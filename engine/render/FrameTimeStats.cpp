/*
 * Sorts its own copy of the frame times and reads the figures by position, keeping seconds until
 * Describe prints milliseconds.
 */
#include "engine/render/FrameTimeStats.h"

#include <algorithm>
#include <cmath>

#include <spdlog/fmt/fmt.h>

namespace engine {

FrameTimeStats FrameTimeStats::From(std::vector<double> seconds) {
    FrameTimeStats s;
    if (seconds.empty()) return s;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    s.frames = int(n);
    s.median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) * 0.5;
    // For 10 frames, ceil(9.5) is rank 10, so index 9; the clamp keeps the rank between 1 and n.
    const auto rank = std::size_t(std::ceil(0.95 * double(n)));
    s.p95 = seconds[std::min(n, std::max<std::size_t>(rank, 1)) - 1];
    s.worst = seconds.back();
    return s;
}

std::string FrameTimeStats::Describe() const {
    return fmt::format("median {:.2f} ms, p95 {:.2f} ms, worst {:.2f} ms ({} frames)", median * 1e3,
                       p95 * 1e3, worst * 1e3, frames);
}

}  // namespace engine
