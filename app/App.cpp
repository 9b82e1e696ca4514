#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/StoreCrashPoint.h"
#include "app/autoplay/act/Bot.h"
#include "app/autoplay/run/Validator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/DataDirLock.h"
#include "engine/platform/FrameBenchmark.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/SdlBackend.h"
#include "engine/platform/Vibration.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/Managers/AmplitudeManager.h"
#include "game/Managers/ApplovinManager.h"
#include "game/StoredKeysCheck.h"
#include "services/ads/AdSdk.h"
#include "services/config/AccountSettingsLoader.h"
#if defined(__EMSCRIPTEN__)
#include "app/web/PageTitle.h"
#include "engine/platform/web/PersistentFiles.h"
#include "engine/platform/web/WebBackend.h"
#endif

namespace app {
namespace {

bool PrepareDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        engine::Log::Error("data directory '{}' cannot be created ({}); preferences stay in memory this run",
                           dir, ec.message());
        return false;
    }
    return true;
}

// Everything one run holds. It lives on the heap: in a browser page the frames go on after Run
// has returned, so nothing they touch may live on Run's stack.
struct Session {
    explicit Session(const AppOptions& o) : options(o) {}
    AppOptions options;
    std::unique_ptr<engine::ScriptedInput> script;
    std::unique_ptr<engine::PlatformBackend> backend;
    engine::SdlBackend* window = nullptr;
    std::unique_ptr<engine::InputRecorder> recorder;
    std::unique_ptr<engine::Engine> engine;
    engine::Renderer* renderer = nullptr;
    std::int64_t frame = 0;
    bool shotDue = false, shotSaved = false;
    int exitCode = 0;
    bool closed = false;
    bool dataDirReady = false;
    engine::DataDirLock dataDirLock;

    // What the frames were for is over: the exit code of the run.
    void FramesEnded(std::int64_t frames) {
        using namespace engine;
        // A bot that could not play its levels as its policy means fails the run.
        if (auto* bot = engine->FindModule<autoplay::Bot>(); bot && exitCode == 0) exitCode = bot->ExitCode();
        Log::Info("Slowshot stopping after {} frames", frames);
        if (!options.screenshotPath.empty() && !shotSaved) {
            std::fprintf(stderr,
                         shotDue ? "slowshot: the screenshot '%s' could not be written\n"
                                 : "slowshot: the run ended before the screenshot '%s' was due\n",
                         options.screenshotPath.c_str());
            exitCode = 1;
        }
    }

    // Everything after the run, in the order the parts depend on each other.
    void Close() {
        using namespace engine;
        engine.reset();
        Input::SetRecorder(nullptr);
        if (recorder) recorder->Close();
        Vibration::Shutdown();
        if (backend) backend->Shutdown();
        PlayerPrefs::Close();
        Trace::Close();
        dataDirLock.Release();
    }
};

// The platform the options ask for: headless, a desktop window (or offscreen), or the page.
std::unique_ptr<engine::PlatformBackend> MakeBackend(Session& s) {
    using namespace engine;
#if defined(__EMSCRIPTEN__)
    auto page = std::make_unique<WebBackend>();
    s.window = &page->Window();
    return page;
#else
    const AppOptions& options = s.options;
    if (options.headless) return std::make_unique<HeadlessBackend>();
    if (!options.offscreen && !SdlBackend::DisplayAvailable()) {
        std::fprintf(
            stderr,
            "slowshot: no display ($DISPLAY and $WAYLAND_DISPLAY are unset); run with --headless, draw "
            "with --offscreen, or start under Xvfb: xvfb-run -a ./play\n");
        return nullptr;
    }
    SdlBackendOptions sdl;
    sdl.gles = options.gles;
    sdl.offscreen = options.offscreen;
    sdl.vsync = options.benchmarkFrames == 0;  // a benchmark measures frames, not the refresh rate
    sdl.screenshotDir = options.dataDir;
    auto owned = std::make_unique<SdlBackend>(sdl);
    s.window = owned.get();
    return owned;
#endif
}

// Everything before the frames; non-zero is the exit code of a run that cannot start.
int Open(Session& s, const SceneSet& scenes) {
    using namespace engine;
    const AppOptions& options = s.options;
#if defined(__EMSCRIPTEN__)
    PersistentFiles::Install();  // before the data directory is made and the first database opens
#endif
    // One running game per data directory: two would each keep their own cached coins and
    // overwrite each other's progress.
    s.dataDirReady = PrepareDataDir(options.dataDir);
    if (s.dataDirReady) {
        switch (s.dataDirLock.Acquire(options.dataDir)) {
            case DataDirLock::Result::Locked:
                break;
            case DataDirLock::Result::HeldElsewhere:
                std::fprintf(
                    stderr,
                    "slowshot: another Slowshot is already running on the data directory '%s'; quit it or "
                    "pass another --data-dir\n",
                    options.dataDir.c_str());
                return 2;
            case DataDirLock::Result::Failed:
                Log::Warning(
                    "the data directory '{}' cannot be locked ({}); do not start a second game on it",
                    options.dataDir, s.dataDirLock.Problem());
                break;
        }
    }
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) {
        std::fprintf(stderr, "slowshot: cannot write the trace file '%s'\n", options.tracePath.c_str());
        return 2;
    }
    if (options.seed) Random::InitState(*options.seed);

    if (!options.scriptPath.empty()) {
        s.script = std::make_unique<ScriptedInput>();
        auto loaded = s.script->LoadFile(options.scriptPath);
        if (!loaded.ok) {
            std::fprintf(stderr, "slowshot: %s\n", loaded.Message().c_str());
            return 2;
        }
    }

    s.backend = MakeBackend(s);
    if (!s.backend) return 2;
    if (!s.backend->Init()) {
        if (s.window)
            std::fprintf(stderr, "slowshot: no window or GL context could be made (see the log above)\n");
        return 2;
    }

    if (s.dataDirReady) {
        PlayerPrefs::Open(options.dataDir);
        // The font's distance field is baked once and kept beside the store.
        FontAtlas::SetCacheDirectory(options.dataDir);
    }
    // Before any scene reads the store: what it holds is checked, and repaired where the game
    // could not use it.
    StoredKeysCheck::Run();
    InstallStoreCrashPoint(PlayerPrefs::Store());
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
    if (!options.recordPath.empty()) {
        s.recorder = std::make_unique<InputRecorder>();
        if (!s.recorder->Open(options.recordPath)) {
            std::fprintf(stderr, "slowshot: cannot write the input record '%s'\n",
                         options.recordPath.c_str());
            return 2;
        }
        Input::SetRecorder(s.recorder.get());
    }

    s.engine = std::make_unique<Engine>();
    Engine& engine = *s.engine;
    if (s.window) {
        // Created before the scene so it draws from the first frame; it dies with the engine,
        // before the backend drops the context.
        s.renderer = &engine.GetModule<Renderer>();
        if (!s.renderer->Attach(s.window->Api())) {
            std::fprintf(stderr, "slowshot: the renderer cannot start (see the log above)\n");
            return 2;
        }
        // Without a sound device the mixer pumps itself, so play goes on silently.
        engine.GetModule<AudioMixer>().OpenDevice();
    }
    // The bot looks at each drawn frame and answers through the input layer, like a person.
    if (options.autoplay.autoplay) autoplay::Bot::Attach(engine, autoplay::BotOptionsFor(options.autoplay));
#if defined(__EMSCRIPTEN__)
    engine.GetModule<PageTitle>();
#endif
    if (scenes.registerScenes) scenes.registerScenes(engine);
    if (scenes.attachTools) scenes.attachTools(engine);
    std::string first = options.scene.empty() ? scenes.firstScene : options.scene;
    if (!engine.LoadSceneNow(first)) {
        std::fprintf(stderr, "slowshot: no scene named '%s'\n", first.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int Run(const AppOptions& options, const SceneSet& scenes) {
    using namespace engine;
    if (options.autoplay.validate || options.autoplay.worker) {
        return autoplay::RunValidation(options.autoplay, {scenes.registerScenes, scenes.firstScene},
                                       options.tracePath, options.seed);
    }
    auto session = std::make_shared<Session>(options);
    Session& s = *session;
    s.exitCode = Open(s, scenes);
    if (s.exitCode != 0) {
        s.Close();
        return s.exitCode;
    }
    if (options.benchmarkFrames > 0) {
        const FrameBenchmarkResult r =
            FrameBenchmark::Run(*s.engine, *s.backend, *s.renderer, options.benchmarkFrames);
        std::printf(
            "benchmark: scene %s\nbenchmark: scene after the first second %s\n"
            "benchmark: bare clear-and-present %s\nbenchmark: scene/bare median %.2f\n",
            r.scene.Describe().c_str(), r.sceneAfterFirstSecond.Describe().c_str(), r.bare.Describe().c_str(),
            r.Ratio());
        s.Close();
        return s.exitCode;
    }
    FrameLoopOptions loop;
    loop.maxFrames = options.frames;
    loop.script = s.script.get();
    if (!options.screenshotPath.empty()) {
        loop.afterTick = [&s] {
            ++s.frame;
            s.shotDue = s.options.atTime ? Time::UnscaledNow() >= *s.options.atTime - 1e-9
                                         : s.frame >= s.options.atFrame.value_or(1);
            if (!s.shotDue) return true;
            s.renderer->Finish();
            s.shotSaved = Screenshot::Save(s.options.screenshotPath, Screen::Width(), Screen::Height());
            return false;
        };
    }
    // On the desktop the frames have ended when Start returns; in a page they go on from the
    // browser's animation frame, holding the session, and Run returns at once.
    FrameLoop::Start(*s.engine, *s.backend, std::move(loop), [session](std::int64_t frames) {
        session->FramesEnded(frames);
        session->Close();
        session->closed = true;
    });
    return s.closed ? s.exitCode : 0;
}

}  // namespace app
