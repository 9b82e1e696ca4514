#include "app/autoplay/run/LevelHarness.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include <time.h>
#include <unistd.h>

#include "app/autoplay/view/LevelSetup.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app::autoplay {

namespace {

// Makes a new directory and returns its path, or an empty path on failure. The process id keeps
// concurrent processes apart, and the atomic counter keeps the runs of one process apart.
std::filesystem::path FreshDirectory() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path dir =
            base / ("slowshot-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // False without an error means the directory already existed, so the loop tries the next
        // number instead of sharing it.
        if (std::filesystem::create_directories(dir, ec)) return dir;
        if (ec) return {};
    }
}

double ThreadCpuMilliseconds() {
    timespec ts{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The run's data directory: the caller's, or a fresh one the run removes afterwards.
struct RunDirectory {
    std::filesystem::path path;
    bool owned = false;
};

RunDirectory PrepareDirectory(const std::filesystem::path& asked) {
    if (asked.empty()) return {FreshDirectory(), true};
    std::error_code ec;
    std::filesystem::create_directories(asked, ec);
    return {asked, false};
}

void RemoveDirectory(const RunDirectory& dir) {
    if (!dir.owned || dir.path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir.path, ec);
}

// A fresh process's facades, seeded for the run, with a store at the level to play. The trace
// is the caller's: a traced validation writes every run into the one file.
void PrepareProcess(const HarnessOptions& options, const RunDirectory& dir) {
    engine::ResetProcessFacades(options.seed, engine::TraceOnReset::Keep);
    if (dir.path.empty() || !engine::PlayerPrefs::Open(dir.path))
        engine::Log::Warning("autoplay: no store directory; the run keeps its preferences in memory");
    StoreLevelToPlay(options.level);
}

LevelReport NoScene(const HarnessOptions& options) {
    LevelReport r;
    r.level = options.level;
    r.seed = options.seed;
    r.note = "no scene named '" + options.scene + "'";
    return r;
}

// Frames until the bot is done, the game quits or the game-time limit is reached; what the bot
// reported, with a level still going added as unfinished.
void PlayFrames(engine::Engine& engine, Bot& bot, const HarnessOptions& options, HarnessResult& ioResult) {
    // Nobody hears this run and nobody reads the output level: the mixer need only move its
    // voices on (they start and end as before), not make samples to throw away.
    if (auto* mixer = engine.FindModule<engine::AudioMixer>()) mixer->SetMetering(false);
    while (!bot.Done() && !engine::Input::QuitRequested() && engine::Time::Now() < options.maxGameSeconds) {
        engine::FrameLoop::RunFrame(engine, options.frameSeconds, nullptr);
        ++ioResult.frames;
    }
    ioResult.levels = bot.Levels();
    if (!bot.Done()) {
        LevelReport r = bot.Current().value_or(LevelReport{});
        if (!bot.Current()) r.level = options.level;
        r.note = "still playing after " + std::to_string(int(options.maxGameSeconds)) + " s of game time";
        r.gameSeconds = engine::Time::Now();
        ioResult.levels.push_back(r);
        ioResult.exitCode = 1;
    } else {
        ioResult.exitCode = bot.ExitCode();
    }
    ioResult.gameSeconds = engine::Time::Now();
}

void PlayScene(const HarnessOptions& options, const RunDirectory& dir, HarnessResult& ioResult) {
    engine::Engine engine;
    if (options.registerScenes) options.registerScenes(engine, dir.path);
    BotOptions botOptions = options.bot;
    botOptions.quitWhenDone = false;
    Bot& bot = Bot::Attach(engine, botOptions);
    if (!engine.LoadSceneNow(options.scene)) {
        ioResult.exitCode = 2;
        ioResult.levels.push_back(NoScene(options));
        return;
    }
    PlayFrames(engine, bot, options, ioResult);
}

void CollectErrors(const engine::LogCapture& log, HarnessResult& ioResult) {
    for (const auto& line : log.Lines()) {
        if (line.level != engine::Log::Level::Error) continue;
        if (ioResult.logErrors++ == 0) ioResult.firstError = line.text;
    }
}

}  // namespace

HarnessResult RunHeadless(const HarnessOptions& options) {
    HarnessResult result;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMilliseconds();

    const RunDirectory dir = PrepareDirectory(options.dataDir);
    PrepareProcess(options, dir);
    {
        engine::LogCapture log;
        PlayScene(options, dir, result);
        CollectErrors(log, result);
    }
    for (LevelReport& r : result.levels) r.seed = options.seed;
    engine::ResetProcessFacades(engine::kResetRandomSeed, engine::TraceOnReset::Keep);
    RemoveDirectory(dir);

    result.wallMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    result.cpuMilliseconds = ThreadCpuMilliseconds() - cpuStart;
    return result;
}

}  // namespace app::autoplay
