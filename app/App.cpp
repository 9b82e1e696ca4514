#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FrameBenchmark.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/SdlBackend.h"
#include "app/autoplay/Bot.h"
#include "app/autoplay/Validator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/Vibration.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Managers/AmplitudeManager.h"
#include "game/Managers/ApplovinManager.h"
#include "services/ads/AdSdk.h"
#include "services/config/AccountSettingsLoader.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace app {
namespace {

bool PrepareDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        engine::Log::Error("data directory '{}' cannot be created ({}); preferences stay in memory this run", dir,
                           ec.message());
        return false;
    }
    return true;
}

}  // namespace

int Run(const AppOptions& options, const SceneSet& scenes) {
    using namespace engine;
    if (options.autoplay.validate || options.autoplay.worker) {
        return autoplay::RunValidation(options.autoplay, {scenes.registerScenes, scenes.firstScene},
                                       options.tracePath);
    }
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) {
        std::fprintf(stderr, "slowshot: cannot write the trace file '%s'\n", options.tracePath.c_str());
        return 2;
    }
    if (options.seed) Random::InitState(*options.seed);

    std::unique_ptr<ScriptedInput> script;
    if (!options.scriptPath.empty()) {
        script = std::make_unique<ScriptedInput>();
        auto loaded = script->LoadFile(options.scriptPath);
        if (!loaded.ok) {
            std::fprintf(stderr, "slowshot: %s\n", loaded.Message().c_str());
            return 2;
        }
    }

    std::unique_ptr<PlatformBackend> backend;
    SdlBackend* window = nullptr;
    if (options.headless) {
        backend = std::make_unique<HeadlessBackend>();
    } else {
        if (!options.offscreen && !SdlBackend::DisplayAvailable()) {
            std::fprintf(stderr,
                         "slowshot: no display ($DISPLAY and $WAYLAND_DISPLAY are unset); run with --headless, draw "
                         "with --offscreen, or start under Xvfb: xvfb-run -a ./play\n");
            return 2;
        }
        SdlBackendOptions sdl;
        sdl.gles = options.gles;
        sdl.offscreen = options.offscreen;
        sdl.vsync = options.benchmarkFrames == 0;  // a benchmark measures frames, not the refresh rate
        sdl.screenshotDir = options.dataDir;
        auto owned = std::make_unique<SdlBackend>(sdl);
        window = owned.get();
        backend = std::move(owned);
    }
    if (!backend->Init()) {
        if (window) std::fprintf(stderr, "slowshot: no window or GL context could be made (see the log above)\n");
        return 2;
    }

    if (PrepareDataDir(options.dataDir)) {
        PlayerPrefs::Open(options.dataDir);
        // The font's distance field is baked once and kept beside the store.
        FontAtlas::SetCacheDirectory(options.dataDir);
    }
    Log::Info("Slowshot starting (data in '{}')", options.dataDir);

    // Account settings: a bad or missing value takes that service offline; the game still runs.
    std::optional<std::filesystem::path> configFile;
    if (!options.configPath.empty()) configFile = options.configPath;
    const services::config::AccountSettings settings =
        services::config::AccountSettingsLoader::Load(configFile, options.dataDir);
    // No ads account configured: the house ads, so the banner, the interstitial and the rewarded
    // continue all show on a fresh checkout.
    if (settings.ads.source == services::config::AdsSource::House)
        services::ads::AdSdk::UseHouseAds(settings.ads.local);
    else
        services::ads::AdSdk::UseLocalNetwork(settings.ads.local);
    Managers::ApplovinManager::Configure(settings.ads);
    Managers::AmplitudeManager::Configure(settings.analytics, options.dataDir);

    Input::Reset();  // before the recorder attaches: a reset also detaches it
    std::unique_ptr<InputRecorder> recorder;
    if (!options.recordPath.empty()) {
        recorder = std::make_unique<InputRecorder>();
        if (!recorder->Open(options.recordPath)) {
            std::fprintf(stderr, "slowshot: cannot write the input record '%s'\n", options.recordPath.c_str());
            return 2;
        }
        Input::SetRecorder(recorder.get());
    }

    int exitCode = 0;
    {
        Engine engine;
        Renderer* renderer = nullptr;
        if (window) {
            // Created before the scene so it draws from the first frame; it dies with the engine,
            // before the backend drops the context.
            renderer = &engine.GetModule<Renderer>();
            if (!renderer->Attach(window->Api())) {
                std::fprintf(stderr, "slowshot: the renderer cannot start (see the log above)\n");
                exitCode = 2;
            }
            // Without a sound device the mixer pumps itself, so play goes on silently.
            engine.GetModule<AudioMixer>().OpenDevice();
        }
        // The bot looks at each drawn frame and answers through the input layer, like a person.
        if (options.autoplay.autoplay) autoplay::Bot::Attach(engine, autoplay::BotOptionsFor(options.autoplay));
        if (scenes.registerScenes) scenes.registerScenes(engine);
        std::string first = options.scene.empty() ? scenes.firstScene : options.scene;
        if (exitCode != 0) {
            // the renderer's failure is reported above
        } else if (!engine.LoadSceneNow(first)) {
            std::fprintf(stderr, "slowshot: no scene named '%s'\n", first.c_str());
            exitCode = 2;
        } else if (options.benchmarkFrames > 0) {
            const FrameBenchmarkResult r = FrameBenchmark::Run(engine, *backend, *renderer, options.benchmarkFrames);
            std::printf("benchmark: scene %s\nbenchmark: scene after the first second %s\n"
                        "benchmark: bare clear-and-present %s\nbenchmark: scene/bare median %.2f\n",
                        r.scene.Describe().c_str(), r.sceneAfterFirstSecond.Describe().c_str(),
                        r.bare.Describe().c_str(), r.Ratio());
        } else {
            FrameLoopOptions loop;
            loop.maxFrames = options.frames;
            loop.script = script.get();
            bool shotDue = false, shotSaved = false;
            std::int64_t frame = 0;
            if (!options.screenshotPath.empty()) {
                loop.afterTick = [&] {
                    ++frame;
                    shotDue = options.atTime ? Time::UnscaledNow() >= *options.atTime - 1e-9
                                             : frame >= options.atFrame.value_or(1);
                    if (!shotDue) return true;
                    renderer->Finish();
                    shotSaved = Screenshot::Save(options.screenshotPath, Screen::Width(), Screen::Height());
                    return false;
                };
            }
            std::int64_t frames = FrameLoop::Run(engine, *backend, loop);
            // A bot that could not play its levels as its policy means fails the run.
            if (auto* bot = engine.FindModule<autoplay::Bot>(); bot && exitCode == 0) exitCode = bot->ExitCode();
            Log::Info("Slowshot stopping after {} frames", frames);
            if (!options.screenshotPath.empty() && !shotSaved) {
                std::fprintf(stderr, shotDue ? "slowshot: the screenshot '%s' could not be written\n"
                                             : "slowshot: the run ended before the screenshot '%s' was due\n",
                             options.screenshotPath.c_str());
                exitCode = 1;
            }
        }
    }
    Input::SetRecorder(nullptr);
    if (recorder) recorder->Close();
    Vibration::Shutdown();
    backend->Shutdown();
    PlayerPrefs::Close();
    Trace::Close();
    return exitCode;
}

}  // namespace app
