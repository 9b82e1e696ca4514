#pragma once
// How much one content file may ask of a phone. Every limit here is met by the shipped file with
// room to spare, and a level built at all of them at once still plays at full frame rate (the
// content tests play one; bench/ times it). A file beyond a limit is refused with one message for
// each value over it, like any other problem of the file; docs/content-limits.md lists them for
// designers.

#include <cstddef>
#include <vector>

#include "content/data/ContentData.h"

namespace content {

struct ContentProblem;

struct ContentLimits {
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // The file as a whole.
    static constexpr std::size_t kMaxRoutes = 256;
    static constexpr std::size_t kMaxObstacles = 64;
    static constexpr std::size_t kMaxScenerySets = 32;
    static constexpr std::size_t kMaxWallColors = 32;

    // One obstacle template. Enemies die into ragdolls of a dozen bodies each, all of them in
    // the same few metres, so this is what bounds the physics of a stop.
    static constexpr std::size_t kMaxEnemiesPerObstacle = 8;
    static constexpr std::size_t kMaxPropsPerObstacle = 6;
    static constexpr std::size_t kMaxCoverPerObstacle = 12;
    static constexpr std::size_t kMaxWalkPoints = 8;
    static constexpr std::size_t kMaxClearPathPoints = 8;

    // One route.
    static constexpr std::size_t kMaxStops = 16;
    static constexpr std::size_t kMaxScenerySlots = 48;
    static constexpr std::size_t kMaxWindows = 32;
    static constexpr std::size_t kMaxDecor = 24;

    /// One problem for every list of `data` longer than its limit, with the list's JSON pointer.
    static std::vector<ContentProblem> Check(const ContentData& data);
};

}  // namespace content
