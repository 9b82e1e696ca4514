#pragma once
// What the bot reports of one level: the validator's line, the trace's summary, the tests' facts.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace app::autoplay {

struct LevelReport {
    int level = 0;
    /// The run's number among the seeds of its level (1 to K), and the seed the shared random
    /// source was given for it (`--validate LEVEL --seed N` plays the same run again).
    std::uint64_t seed = 0;
    std::uint64_t randomSeed = 0;
    /// The layout played, as saved under "Ids".
    std::string layout;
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
    /// The least, over the stops, of the share of the bot's candidate shots that clear the stop;
    /// below 0 when no shot was planned.
    double clearShare = -1.0;
    double gameSeconds = 0.0;
    double wallMilliseconds = 0.0;
    /// Processor time the run took on its thread (the wall time less what a busy machine kept
    /// from it).
    double cpuMilliseconds = 0.0;
    /// Why it was not cleared (empty when it was).
    std::string note;

    /// What the bot measures of a level in one number: an enemy or a stop counts 1, a prop 0.5,
    /// every 30 degrees the hardest shot has to turn 1, and a stop that few candidate shots clear
    /// up to 4 more (4 x the share that fails). Level 1 reads about 2, level 20 about 14.
    double Difficulty() const;

    nlohmann::ordered_json ToJson() const;
    /// Nothing (with `error` set) for a line that is not a report.
    static bool FromJson(const nlohmann::json& json, LevelReport& out, std::string* error = nullptr);
    /// The validator's line: "level 12 seed 1: cleared     difficulty 11.2 shots 3 stops 3 enemies 5
    /// props 1 turn 24.0 deg share 0.75 game 38.2 s wall 412 ms random seed 90210".
    std::string Line() const;
};

}  // namespace app::autoplay
