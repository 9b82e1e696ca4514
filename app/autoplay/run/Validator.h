#pragma once
// The level validator: plays every level of a range with every seed, headless, each from a fresh
// store at that level number, with the bot's clear policy; prints one line a level and a summary;
// fails (exit code 1) if any level was not cleared at the first try of each stop.
//
// The runs go to worker processes, one per core: each is this same executable started with
// `--validate-worker`, which reads jobs ("LEVEL SEED" lines) on its standard input and answers
// each with one JSON line (LevelReport) on its standard output. A worker that dies takes its job
// with it (reported as not cleared) and is replaced. Without a worker command the runs happen in
// this process, one after another (tests, or one core).

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/act/LevelReport.h"
#include "app/autoplay/run/AutoplayOptions.h"
#include "app/autoplay/run/LevelHarness.h"

namespace engine {
class Engine;
}

namespace app::autoplay {

/// The scenes to validate: how to register them and which to load.
struct ValidationScenes {
    RegisterRunScenes registerScenes;
    std::string scene;
};

struct ValidationJob {
    int level = 1;
    /// The run's number among its level's seeds (1 to K).
    std::uint64_t seed = 1;
    /// What the shared random source is seeded with: MixSeed(level, seed) unless the run was
    /// asked for one seed.
    std::uint64_t randomSeed = 1;
};

/// The random seed of run `seed` of `level`: every level and seed its own draw, so generated
/// levels differ from one level number to the next as they do in play.
std::uint64_t MixSeed(int level, std::uint64_t seed);

struct ValidationSummary {
    int runs = 0;
    int cleared = 0;
    std::vector<ValidationJob> notCleared;
    double slowestWallMs = 0.0;
    ValidationJob slowest;
    double gameSeconds = 0.0;
    /// Wall time summed over the runs (what one core spent), and their processor time.
    double runSeconds = 0.0;
    double cpuSeconds = 0.0;
    /// Wall time from the first job to the last report.
    double wallSeconds = 0.0;
    int workers = 1;
    /// Different layouts (by their saved "Ids") among the runs that reported one.
    int layouts = 0;
    /// Game seconds per second of one core's wall time, and per second of processor time.
    double Speed() const { return runSeconds > 0.0 ? gameSeconds / runSeconds : 0.0; }
    double CpuSpeed() const { return cpuSeconds > 0.0 ? gameSeconds / cpuSeconds : 0.0; }
    std::vector<std::string> Lines() const;
};

class Validator {
public:
    struct Options {
        int first = 1;
        int last = 1;
        int seeds = 1;
        /// Seeds every run's random source with this instead of MixSeed (to replay one run).
        std::optional<std::uint64_t> randomSeed;
        /// Also draws the runs as a picture (SVG) into this file.
        std::string reportPath;
        /// Worker processes; 0: one per core (never more than there are runs).
        int workers = 0;
        /// The worker's command line (argv); empty: run in this process.
        std::vector<std::string> workerCommand;
        /// Game seconds after which a run counts as not cleared.
        double maxGameSeconds = 900.0;
        /// Draw a progress line on standard error while the runs go, when it is a terminal.
        bool progress = false;
    };

    /// Validates, printing the level lines (in level and seed order) and the summary to `out`.
    /// Returns 0 when every run was cleared at the first try, 1 otherwise, 2 when no worker
    /// could be started.
    static int Run(const Options& options, const ValidationScenes& scenes, std::ostream& out,
                   ValidationSummary* summary = nullptr);
    /// One run in this process.
    static LevelReport RunOne(const ValidationJob& job, const ValidationScenes& scenes,
                              double maxGameSeconds);
    /// The worker's loop: jobs from `in`, one JSON report a line to `out`, until `in` ends.
    static int Work(const ValidationScenes& scenes, std::istream& in, std::ostream& out,
                    double maxGameSeconds);
};

/// The app's entry: --validate-worker runs the worker's loop on standard input and output;
/// --validate runs the validator with workers of this executable, or, with a `tracePath`, in this
/// process with the trace written there (to see what the bot saw and did). A `randomSeed` (the
/// app's --seed) replays the runs with that seed. Returns the exit code.
int RunValidation(const AutoplayOptions& options, const ValidationScenes& scenes,
                  const std::string& tracePath = "", std::optional<std::uint64_t> randomSeed = std::nullopt);

}  // namespace app::autoplay
