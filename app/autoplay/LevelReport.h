#pragma once
// What the bot reports of one level: the validator's line, the trace's summary, the tests' facts.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace app::autoplay {

struct LevelReport {
    int level = 0;
    std::uint64_t seed = 0;
    /// Won without losing a stop on the way (every stop cleared at its first shot).
    bool cleared = false;
    /// Won at all (after continues or restarts, if any).
    bool won = false;
    int losses = 0;
    int continues = 0;
    int restarts = 0;
    /// Bullets the player character fired.
    int shots = 0;
    /// Stops with an obstacle on the route, and the enemies and explosive props of the level.
    int stops = 0;
    int enemies = 0;
    int props = 0;
    /// The most a single shot had to be turned while steered, degrees.
    double maxTurn = 0.0;
    double gameSeconds = 0.0;
    double wallMilliseconds = 0.0;
    /// Processor time the run took on its thread (the wall time less what a busy machine kept
    /// from it).
    double cpuMilliseconds = 0.0;
    /// Why it was not cleared (empty when it was).
    std::string note;

    nlohmann::ordered_json ToJson() const;
    /// Nothing (with `error` set) for a line that is not a report.
    static bool FromJson(const nlohmann::json& json, LevelReport& out, std::string* error = nullptr);
    /// The validator's line: "level 12 seed 1: cleared  shots 3 stops 3 enemies 5 props 1 turn 24.0 deg
    /// game 38.2 s wall 412 ms".
    std::string Line() const;
};

}  // namespace app::autoplay
