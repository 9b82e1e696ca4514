/*
 * Turns the program's arguments into checked AppOptions, or into an exit code and a message when
 * the run should not start. CLI11 does the first pass: it fills strings and flags straight into
 * the options, checks that certain paths exist, and writes the help. A second pass then converts
 * the values held back as text, refuses combinations that contradict each other, and settles the
 * data directory. The order matters there, since later checks read fields that earlier ones have
 * set. The first problem found ends the parse, so a user sees one reason at a time.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/core/PrintableText.h"

namespace app {
namespace {

// A whole number written in decimal digits only, from `lo` to `hi`; nothing for anything else
// (a sign where none belongs, hex, exponents, white space, a value beyond the type).
template <typename T>
std::optional<T> WholeNumber(const std::string& text, T lo, T hi) {
    if (text.empty()) return std::nullopt;
    // A minus passes this scan for any T, and the later steps judge it: "-5" for --frames parses
    // as -5 and falls below `lo`, while for the unsigned --seed from_chars does not accept the
    // sign at all.
    const bool negative = text[0] == '-';
    const std::size_t digitsFrom = negative ? 1 : 0;
    if (text.size() == digitsFrom) return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    // from_chars reports a value too large for T through `ec` instead of wrapping, so
    // 18446744073709551616 is refused as a seed rather than becoming 0. Leading zeros are
    // accepted: "007" gives 7.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
    return value;
}

// The same path, also when written another way ("./a" and "a") or through a link.
bool SameFile(const std::string& a, const std::string& b) {
    // The file system's own answer comes first, as it sees through symbolic and hard links. It
    // cannot confirm a match for a file that does not exist yet, which is usual for a --record
    // target, so the paths are then compared in normalized form, and as plain text if even that
    // fails.
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return a == b;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    return ec ? a == b : ca == cb;
}

// The cast matters where char is signed: the bytes of a UTF-8 name such as "é" would be negative,
// compare below 0x20 and be taken for control characters.
bool HasControlCharacter(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable usable the result is a
// relative path, so the data then depends on the directory the game is started from.
std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (std::filesystem::path(xdg) / "slowshot").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "slowshot").string();
    return "slowshot-data";
}

// On success exitCode and message keep the defaults of ParseResult; a help request or a refusal
// sets both. The options that come with a refusal may be only partly filled.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    AppOptions& o = result.options;
    CLI::App cli{"Slowshot: steer one bullet in slow motion through every enemy of the stop.", "slowshot"};
    cli.add_flag("--headless", o.headless, "No window or audio device; frames run on a virtual clock");
    // These are bound as text so that WholeNumber, not the library's own conversion, decides which
    // spellings count as a number, and so that a refusal can quote what was typed.
    std::string framesText, benchmarkText, seedText, atFrameText;
    CLI::Option* framesOption = cli.add_option("--frames", framesText, "Quit after N frames (1 or more)");
    cli.add_option("--script", o.scriptPath,
                   "Replay timed input from FILE (a regular file of at most 64 MiB)")
        ->check(CLI::ExistingFile);
    // No existence check here, unlike --script: the file is an output and may not be there yet.
    cli.add_option("--record", o.recordPath,
                   "Write live input to FILE in the script format; it replays to the frame with the --seed "
                   "its header names");
    cli.add_option("--trace", o.tracePath, "Write a JSON-lines trace of the run to FILE");
    // default_str only changes what the help shows. The real default is filled in after parsing,
    // by DefaultDataDir.
    CLI::Option* dataDirOption =
        cli.add_option("--data-dir", o.dataDir, "Where preferences and queues are kept")
            ->default_str("$XDG_DATA_HOME/slowshot or ~/.local/share/slowshot");
    // Only a file named here must exist. Left empty, the path is worked out by
    // LoadAccountSettings, which accepts that the default file is missing.
    cli.add_option("--config", o.configPath,
                   "Account settings (TOML, at most 1 MiB); default slowshot.toml in the data dir")
        ->check(CLI::ExistingFile);
    cli.add_option(
           "--content", o.contentPath,
           "The level file to play and validate (default $SLOWSHOT_CONTENT, else the shipped levels.json)")
        ->check(CLI::ExistingFile);
    CLI::Option* seedOption =
        cli.add_option("--seed", seedText, "Seed of the shared random source (0 to 18446744073709551615)");
    CLI::Option* sceneOption = cli.add_option("--scene", o.scene, "First scene to load");
    // The autoplay flags join the same parser, but their values are not complete until FinishFlags
    // has run below.
    autoplay::AddFlags(cli, o.autoplay);
    cli.add_flag("--offscreen", o.offscreen, "Draw without a window system (SDL offscreen driver, EGL)");
    cli.add_flag("--gles", o.gles, "Use an OpenGL ES 3.0 context instead of OpenGL 3.3 core");
    cli.add_option("--screenshot", o.screenshotPath, "Save one frame as a PNG to FILE, then quit");
    CLI::Option* atFrameOption =
        cli.add_option("--at-frame", atFrameText, "Frame of the screenshot (1 = first)");
    // Zero is a valid time, so the value cannot tell whether the option was given; the Option
    // pointer is asked instead. The same holds for --gl-reset-at.
    double atTime = 0;
    CLI::Option* atTimeOption = cli.add_option("--at-time", atTime, "Seconds into the run of the screenshot");
    // Giving both is then a parse error raised by CLI11, so no check for the pair is needed
    // further down.
    atFrameOption->excludes(atTimeOption);
    double glResetAt = 0;
    CLI::Option* glResetOption = cli.add_option(
        "--gl-reset-at", glResetAt,
        "Replace the GL context at these seconds into the run, as a lost GPU would (F9 does it too)");
    CLI::Option* benchmarkOption = cli.add_option(
        "--benchmark-frames", benchmarkText,
        "Time N frames (1 or more) of the scene and of a bare loop, print median, p95 and worst, then quit");

    std::string windowSize, safeInsets;
    float pointScale = 0.0f;
    CLI::Option* windowOption =
        cli.add_option("--window-size", windowSize, "Window (or virtual screen) size in pixels, WxH");
    CLI::Option* pointScaleOption =
        cli.add_option("--point-scale", pointScale, "Pixels per point, as a phone's pixel ratio (testing)");
    CLI::Option* insetsOption =
        cli.add_option("--safe-insets", safeInsets,
                       "Safe-area insets in pixels, TOP,RIGHT,BOTTOM,LEFT, as a notch (testing)");
    cli.add_flag("--kill-cam", o.killCam,
                 "With --validate: replay each won level's last shot, as the game does");

    cli.add_option("--replay", o.replayPath,
                   "Play a kept level replay (the data directory's replays/) on a throwaway store, then quit")
        ->check(CLI::ExistingFile);
    // There is deliberately no ExistingFile check: it would end the run with exit code 2, while
    // Run answers a shared replay it cannot prepare with a warning and starts the player's own
    // game.
    cli.add_option("--shared-replay", o.sharedReplayPath,
                   "Play a shared replay (a link's form) on a throwaway store; one the build cannot play is "
                   "named in one line and the game starts as usual (the page's links)");
    // The directory has to exist already; SaveFrame only writes files into it.
    cli.add_option("--frames-out", o.framesOutDir, "Save every drawn frame as DIR/frame-NNNNNN.png")
        ->check(CLI::ExistingDirectory);

    // CLI11's vector overload takes the arguments last to first and consumes them from the back.
    // For `slowshot --frames 5` the reversed list is 5, --frames, slowshot; dropping the last
    // entry leaves 5, --frames.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) reversed.pop_back();  // the program name
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a kind of ParseError, so its handler must stay first, or --help
        // would be reported as a mistake with exit code 2.
        result.exitCode = 0;
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        // CLI11 quotes the argument as given: a path or a value may hold any byte.
        result.exitCode = 2;
        result.message = "slowshot: " + engine::PrintableText(e.what(), 400) + " (see --help)";
        return result;
    }
    // Returns a copy of the result, so each check below can refuse in a single return statement.
    auto refuse = [&result](const std::string& why) {
        result.exitCode = 2;
        result.message = "slowshot: " + why + " (see --help)";
        return result;
    };
    auto shown = [](const std::string& value) {
        return "'" + engine::PrintableText(value, engine::kQuotedValueMaxBytes) + "'";
    };
    // A count of frames: 0 would mean "no limit" inside, so it is refused rather than run forever.
    constexpr std::int64_t kMostFrames = INT64_C(1) << 53;
    // An Option tests true when it was given on the command line. Without the flag, `frames` stays
    // 0 and the run goes on until quit.
    if (*framesOption) {
        const auto n = WholeNumber<std::int64_t>(framesText, 1, kMostFrames);
        if (!n)
            return refuse("--frames takes a whole number of frames from 1 to 2^53, not " + shown(framesText));
        o.frames = *n;
    }
    if (*benchmarkOption) {
        const auto n = WholeNumber<std::int64_t>(benchmarkText, 1, kMostFrames);
        if (!n)
            return refuse("--benchmark-frames takes a whole number of frames from 1 to 2^53, not " +
                          shown(benchmarkText));
        o.benchmarkFrames = *n;
    }
    // The seed stays unset when not given, which differs from a seed of 0: SeedRandom picks one
    // itself for a recording only when none is set.
    if (*seedOption) {
        const auto n = WholeNumber<std::uint64_t>(seedText, 0, UINT64_MAX);
        if (!n)
            return refuse("--seed takes a whole number from 0 to 18446744073709551615, not " +
                          shown(seedText));
        o.seed = *n;
    }
    if (*atFrameOption) {
        const auto n = WholeNumber<std::int64_t>(atFrameText, 1, kMostFrames);
        if (!n) return refuse("--at-frame takes a frame number from 1 to 2^53, not " + shown(atFrameText));
        o.atFrame = *n;
    }
    if (*atTimeOption) {
        // Written as a negated comparison so that NaN is refused too. Infinity passes that test
        // and needs isfinite; as a screenshot time it would never come due.
        if (!(atTime >= 0.0) || !std::isfinite(atTime)) return refuse("--at-time must be 0 or more seconds");
        o.atTime = atTime;
    }
    if (*glResetOption) {
        if (!(glResetAt >= 0.0) || !std::isfinite(glResetAt))
            return refuse("--gl-reset-at must be 0 or more seconds");
        if (o.headless) return refuse("--gl-reset-at replaces a GL context, which --headless does not have");
        o.glResetAt = glResetAt;
    }
    // Must follow the blocks above, which are what set atFrame and atTime.
    if ((o.atFrame || o.atTime) && o.screenshotPath.empty())
        return refuse("--at-frame and --at-time need --screenshot");
    if (o.headless && (!o.screenshotPath.empty() || o.benchmarkFrames > 0)) {
        return refuse(
            "--screenshot and --benchmark-frames draw frames, which --headless does not; use --offscreen");
    }
    if (o.headless && (o.offscreen || o.gles))
        return refuse("--offscreen and --gles choose a renderer; --headless has none");
    // Run closes the session right after a benchmark and does not start the ordinary frames, so
    // the screenshot would never be taken.
    if (!o.screenshotPath.empty() && o.benchmarkFrames > 0)
        return refuse("--screenshot and --benchmark-frames are separate runs");
    // Comes before the checks that read `validate` and `autoplay`, so that they see the finished
    // flags. A returned text is the reason for a refusal.
    if (auto why = autoplay::FinishFlags(o.autoplay)) return refuse(*why);
    if (o.autoplay.validate) {
        // The validator plays its own headless runs, each from a fresh store: these would be
        // ignored without a word. (--data-dir and --config are ignored too, but harmless: the
        // benchmark runner gives every run its own data directory.)
        for (const auto& [given, flag] : std::initializer_list<std::pair<bool, const char*>>{
                 {!o.scriptPath.empty(), "--script"},
                 {!o.recordPath.empty(), "--record"},
                 {bool(*framesOption), "--frames"},
                 {o.offscreen, "--offscreen"},
                 {o.gles, "--gles"},
                 {!o.screenshotPath.empty(), "--screenshot"},
                 {bool(*benchmarkOption), "--benchmark-frames"},
                 {bool(*sceneOption), "--scene"}}) {
            // The table is walked in order, so the first match is the one named: `--validate
            // --gles --script f` complains about --script.
            if (given)
                return refuse(std::string(flag) +
                              " does not apply to --validate, whose runs play headless from fresh stores");
        }
    }
    if (o.autoplay.autoplay && !o.scriptPath.empty())
        return refuse("--autoplay and --script both play; give one of them");
    if (!o.scriptPath.empty() && !o.recordPath.empty() && SameFile(o.scriptPath, o.recordPath))
        return refuse("--record " + shown(o.recordPath) + " would overwrite the --script it replays");
    // Run overwrites the data directory, window size, point scale and insets with the replay's, so
    // values given for them would be lost silently.
    if (!o.replayPath.empty()) {
        // A replay plays its own input on its own store and screen.
        for (const auto& [given, flag] : std::initializer_list<std::pair<bool, const char*>>{
                 {o.autoplay.autoplay || o.autoplay.validate, "--autoplay and --validate"},
                 {!o.scriptPath.empty() || !o.recordPath.empty(), "--script and --record"},
                 {bool(*dataDirOption), "--data-dir"},
                 {*windowOption || *pointScaleOption || *insetsOption, "--window-size and its kin"}}) {
            if (given)
                return refuse(std::string(flag) +
                              " cannot be given with --replay, which plays its own input, store and screen");
        }
    }
    // Run prefers --replay when both paths are set, which would leave the shared one ignored.
    if (!o.sharedReplayPath.empty()) {
        // As --replay, but a refusal is not the end of the run: the data directory is the one
        // played on then.
        for (const auto& [given, flag] : std::initializer_list<std::pair<bool, const char*>>{
                 {!o.replayPath.empty(), "--replay"},
                 {o.autoplay.autoplay || o.autoplay.validate, "--autoplay and --validate"},
                 {!o.scriptPath.empty() || !o.recordPath.empty(), "--script and --record"},
                 {*windowOption || *pointScaleOption || *insetsOption, "--window-size and its kin"}}) {
            if (given)
                return refuse(std::string(flag) +
                              " cannot be given with --shared-replay, which plays its own input and screen");
        }
    }
    // SaveFrame calls the renderer, and StartEngine creates that only when the platform has a
    // window.
    if (o.headless && !o.framesOutDir.empty()) return refuse("--frames-out draws frames; use --offscreen");
    if (*dataDirOption) {
        // An empty value, as from an unset shell variable, is refused instead of replaced by the
        // default. This keeps dataDir non-empty after a successful parse.
        if (o.dataDir.empty()) return refuse("--data-dir names no directory");
        if (HasControlCharacter(o.dataDir))
            return refuse("--data-dir " + shown(o.dataDir) + " holds a control character (a newline?)");
    } else {
        o.dataDir = DefaultDataDir();
        if (HasControlCharacter(o.dataDir))
            return refuse("the data directory " + shown(o.dataDir) +
                          " ($XDG_DATA_HOME or $HOME) holds a control character; pass --data-dir");
    }
    if (*windowOption) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // The fourth conversion is there to catch trailing text: "720x1280" fills three fields and
        // passes, "720x1280px" fills four and is refused, "720x" fills one number and the letter.
        // %c matches any character, hence the separate test for x.
        if (std::sscanf(windowSize.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
            w < 1 || h < 1 || w > 16384 || h > 16384)
            return refuse("--window-size must be WIDTHxHEIGHT in pixels (1 to 16384), not " +
                          shown(windowSize));
        o.windowSize = std::pair{w, h};
    }
    if (*pointScaleOption) {
        if (!(pointScale > 0.0f) || !std::isfinite(pointScale) || pointScale > 16.0f)
            return refuse("--point-scale must be a number above 0 and at most 16");
        o.pointScale = pointScale;
    }
    if (*insetsOption) {
        std::array<float, 4> v{};
        char rest = 0;
        // As with the window size, a filled `rest` means trailing text. %f also reads "nan" and
        // "inf", so isfinite is needed. The order typed is kept here and OpenPlatform rearranges
        // it: "94,0,68,0" is handed to Screen as 0, 94, 0, 68, with left first.
        if (std::sscanf(safeInsets.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &rest) != 4 ||
            !std::all_of(v.begin(), v.end(),
                         [](float f) { return std::isfinite(f) && f >= 0.0f && f <= 4096.0f; }))
            return refuse(
                "--safe-insets must be four distances in pixels, TOP,RIGHT,BOTTOM,LEFT (0 to 4096), not " +
                shown(safeInsets));
        o.safeInsets = v;
    }
    return result;
}

}  // namespace app
