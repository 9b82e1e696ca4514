#pragma once
// Plays levels headless, in this process: a fresh preference store at the level number, the
// shared random source seeded, an engine with the caller's scenes and the bot, frames on a fixed
// virtual clock until the bot is done or the game-time limit is reached. Used by the validator's
// workers and by tests. The process facades (engine::ResetProcessFacades: the store, input, the
// screen, the random source, the clock) are reset before and after each run, the caller's trace
// kept, so runs may follow one another in one process; never two at once. What the scene keeps
// beyond them (the analytics queue) goes into the run's data directory, which the scenes get.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplay/act/Bot.h"
#include "app/autoplay/act/LevelReport.h"

namespace engine {
class Engine;
}

namespace app::autoplay {

/// Registers the scenes of one run with its engine (the content's, or a test fixture's);
/// `dataDir` is the run's data directory, for what the scenes keep beside the store (an offline
/// analytics queue: HeadlessRunAnalytics).
using RegisterRunScenes = std::function<void(engine::Engine&, const std::filesystem::path& dataDir)>;

struct HarnessOptions {
    RegisterRunScenes registerScenes;
    /// The scene to load first.
    std::string scene;
    /// The stored level number to start at.
    int level = 1;
    std::uint64_t seed = 1;
    /// Where the fresh store goes; empty: a new temporary directory, removed afterwards.
    std::filesystem::path dataDir;
    BotOptions bot;
    /// Real seconds a frame stands for.
    double frameSeconds = 1.0 / 60.0;
    /// The run ends, unfinished, after this much game time.
    double maxGameSeconds = 900.0;
};

struct HarnessResult {
    /// Every level the bot finished, in order; a level still going at the end is added with a note.
    std::vector<LevelReport> levels;
    int exitCode = 0;
    std::int64_t frames = 0;
    double gameSeconds = 0.0;
    double wallMilliseconds = 0.0;
    /// Processor time of this thread over the run.
    double cpuMilliseconds = 0.0;
    /// Error lines the log got during the run, and the first of them.
    int logErrors = 0;
    std::string firstError;
};

/// Runs the scene with the bot until it is done or out of time.
HarnessResult RunHeadless(const HarnessOptions& options);

}  // namespace app::autoplay
