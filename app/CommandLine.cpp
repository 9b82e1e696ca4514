#include "app/CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

namespace app {

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (std::filesystem::path(xdg) / "slowshot").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "slowshot").string();
    return "slowshot-data";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    AppOptions& o = result.options;
    CLI::App cli{"Slowshot: steer one bullet in slow motion through every enemy of the stop.", "slowshot"};
    cli.add_flag("--headless", o.headless, "No window or audio device; frames run on a virtual clock");
    cli.add_option("--frames", o.frames, "Quit after N frames");
    cli.add_option("--script", o.scriptPath, "Replay timed input from FILE")->check(CLI::ExistingFile);
    cli.add_option("--record", o.recordPath, "Write live input to FILE in the script format");
    cli.add_option("--trace", o.tracePath, "Write a JSON-lines trace of the run to FILE");
    cli.add_option("--data-dir", o.dataDir, "Where preferences and queues are kept")
        ->default_str("$XDG_DATA_HOME/slowshot or ~/.local/share/slowshot");
    cli.add_option("--config", o.configPath, "Account settings (TOML); default slowshot.toml in the data dir")
        ->check(CLI::ExistingFile);
    cli.add_option(
           "--content", o.contentPath,
           "The level file to play and validate (default $SLOWSHOT_CONTENT, else the shipped levels.json)")
        ->check(CLI::ExistingFile);
    std::uint64_t seed = 0;
    CLI::Option* seedOption = cli.add_option("--seed", seed, "Seed of the shared random source");
    cli.add_option("--scene", o.scene, "First scene to load");
    autoplay::AddFlags(cli, o.autoplay);
    cli.add_flag("--offscreen", o.offscreen, "Draw without a window system (SDL offscreen driver, EGL)");
    cli.add_flag("--gles", o.gles, "Use an OpenGL ES 3.0 context instead of OpenGL 3.3 core");
    cli.add_option("--screenshot", o.screenshotPath, "Save one frame as a PNG to FILE, then quit");
    std::int64_t atFrame = 0;
    CLI::Option* atFrameOption = cli.add_option("--at-frame", atFrame, "Frame of the screenshot (1 = first)");
    double atTime = 0;
    CLI::Option* atTimeOption = cli.add_option("--at-time", atTime, "Seconds into the run of the screenshot");
    atFrameOption->excludes(atTimeOption);
    cli.add_option("--benchmark-frames", o.benchmarkFrames,
                   "Time N frames of the scene and of a bare loop, print median, p95 and worst, then quit");
    cli.add_flag("--kill-cam", o.killCam,
                 "With --validate: replay each won level's last shot, as the game does");

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) reversed.pop_back();  // the program name
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.exitCode = 0;
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        result.message = std::string("slowshot: ") + e.what() + " (see --help)";
        return result;
    }
    if (o.frames < 0) {
        result.exitCode = 2;
        result.message =
            "slowshot: --frames must be 0 or more, not " + std::to_string(o.frames) + " (see --help)";
        return result;
    }
    auto refuse = [&result](const std::string& why) {
        result.exitCode = 2;
        result.message = "slowshot: " + why + " (see --help)";
        return result;
    };
    if (*atFrameOption) {
        if (atFrame < 1) return refuse("--at-frame must be 1 or more, not " + std::to_string(atFrame));
        o.atFrame = atFrame;
    }
    if (*atTimeOption) {
        if (!(atTime >= 0.0) || !std::isfinite(atTime)) return refuse("--at-time must be 0 or more seconds");
        o.atTime = atTime;
    }
    if ((o.atFrame || o.atTime) && o.screenshotPath.empty())
        return refuse("--at-frame and --at-time need --screenshot");
    if (o.benchmarkFrames < 0) return refuse("--benchmark-frames must be 0 or more");
    if (o.headless && (!o.screenshotPath.empty() || o.benchmarkFrames > 0)) {
        return refuse(
            "--screenshot and --benchmark-frames draw frames, which --headless does not; use --offscreen");
    }
    if (o.headless && (o.offscreen || o.gles))
        return refuse("--offscreen and --gles choose a renderer; --headless has none");
    if (!o.screenshotPath.empty() && o.benchmarkFrames > 0)
        return refuse("--screenshot and --benchmark-frames are separate runs");
    if (auto why = autoplay::FinishFlags(o.autoplay)) {
        result.exitCode = 2;
        result.message = "slowshot: " + *why + " (see --help)";
        return result;
    }
    if (*seedOption) o.seed = seed;
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    return result;
}

}  // namespace app
