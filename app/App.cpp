#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/HeldPrefsRetry.h"
#include "app/RunOwners.h"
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
#include "engine/prefs/PrefsBatch.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/Managers/AmplitudeManager.h"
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

// What one run has opened. The members are declared in the order they are closed last to first:
// the engine goes first (its renderer before the backend drops the context), then the recorder,
// the platform, the store, the trace, and the data directory's lock last.
struct Opened {
    engine::DataDirLock dataDirLock;
    TraceFile trace;
    OpenStore store;
    std::unique_ptr<engine::ScriptedInput> script;
    Platform platform;
    std::unique_ptr<engine::InputRecorder> recorder;  // detaches itself from Input when it goes
    std::unique_ptr<engine::Engine> engine;
    engine::SdlBackend* window = nullptr;  // the platform's window, when it has one
    engine::Renderer* renderer = nullptr;  // a module of the engine, when there is a window
};

// Everything one run holds. It lives on the heap: in a browser page the frames go on after Run
// has returned, so nothing they touch may live on Run's stack.
struct Session {
    explicit Session(const AppOptions& o) : options(o) {}
    AppOptions options;
    std::unique_ptr<Opened> opened = std::make_unique<Opened>();
    bool dataDirReady = false;
    SceneSet::Ads ads;  // the account's, for the scenes' advertising manager
    std::int64_t frame = 0;
    bool shotDue = false, shotSaved = false;
    int exitCode = 0;
    bool closed = false;

    // Everything after the run, in the order the parts depend on each other (see Opened). SDL's
    // audio quits beside the engine's teardown (it can wait up to 100 ms for SDL's ALSA hotplug
    // thread) and before the platform quits SDL.
    void Close() {
        std::thread audioQuit;
        if (opened->engine) {
            if (auto* mixer = opened->engine->FindModule<engine::AudioMixer>())
                audioQuit = mixer->CloseDeviceInBackground();
            opened->engine.reset();
        }
        if (audioQuit.joinable()) audioQuit.join();
        opened.reset();
        closed = true;
    }
};

// ---- opening, one stage each; non-zero is the exit code of a run that cannot start

// One running game per data directory: two would each keep their own cached coins and overwrite
// each other's progress.
int LockDataDir(Session& s) {
    using engine::DataDirLock;
    const AppOptions& options = s.options;
    s.dataDirReady = PrepareDataDir(options.dataDir);
    if (!s.dataDirReady) return 0;
    DataDirLock& lock = s.opened->dataDirLock;
    switch (lock.Acquire(options.dataDir)) {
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
            engine::Log::Warning(
                "the data directory '{}' cannot be locked ({}); do not start a second game on it",
                options.dataDir, lock.Problem());
            break;
    }
    return 0;
}

int OpenTrace(Session& s) {
    const std::string& path = s.options.tracePath;
    if (path.empty() || s.opened->trace.Open(path)) return 0;
    std::fprintf(stderr, "slowshot: cannot write the trace file '%s'\n", path.c_str());
    return 2;
}

int SeedRandom(Session& s) {
    if (s.options.seed) engine::Random::InitState(*s.options.seed);
    return 0;
}

int LoadScript(Session& s) {
    if (s.options.scriptPath.empty()) return 0;
    auto script = std::make_unique<engine::ScriptedInput>();
    auto loaded = script->LoadFile(s.options.scriptPath);
    if (!loaded.ok) {
        std::fprintf(stderr, "slowshot: %s\n", loaded.Message().c_str());
        return 2;
    }
    s.opened->script = std::move(script);
    return 0;
}

// The platform the options ask for: headless, a desktop window (or offscreen), or the page.
std::unique_ptr<engine::PlatformBackend> MakeBackend(Session& s) {
    using namespace engine;
#if defined(__EMSCRIPTEN__)
    auto page = std::make_unique<WebBackend>();
    s.opened->window = &page->Window();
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
    s.opened->window = owned.get();
    return owned;
#endif
}

int OpenPlatform(Session& s) {
    s.opened->platform.Set(MakeBackend(s));
    engine::PlatformBackend* backend = s.opened->platform.Backend();
    if (!backend) return 2;
    if (!backend->Init()) {
        if (s.opened->window)
            std::fprintf(stderr, "slowshot: no window or GL context could be made (see the log above)\n");
        return 2;
    }
    return 0;
}

int OpenPlayerStore(Session& s) {
    using namespace engine;
    const AppOptions& options = s.options;
    if (s.dataDirReady) {
        s.opened->store.Open(options.dataDir);
        // The font's distance field is baked once and kept beside the store.
        FontAtlas::SetCacheDirectory(options.dataDir);
    }
    // Before any scene reads the store: what it holds is checked, and repaired where the game
    // could not use it.
    StoredKeysCheck::Run();
    InstallStoreCrashPoint(PlayerPrefs::Store());
#if defined(__EMSCRIPTEN__)
    // A commit of the store is a step the player saw (a win, a level's start): the page writes it
    // to IndexedDB at once instead of with the next batch of changes.
    PlayerPrefs::Store().SetCommitHook([] { PersistentFiles::SyncNow(); });
#endif
    Log::Info("Slowshot starting (data in '{}')", options.dataDir);
    return 0;
}

// Account settings: a bad or missing value takes that service offline; the game still runs.
int ReadAccounts(Session& s) {
    const AppOptions& options = s.options;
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
    s.ads = settings.ads;
    Managers::AmplitudeManager::Configure(settings.analytics, options.dataDir);
    return 0;
}

int AttachRecorder(Session& s) {
    using namespace engine;
    Input::Reset();  // before the recorder attaches: a reset also detaches it
    if (s.options.recordPath.empty()) return 0;
    auto recorder = std::make_unique<InputRecorder>();
    if (!recorder->Open(s.options.recordPath)) {
        std::fprintf(stderr, "slowshot: cannot write the input record '%s'\n", s.options.recordPath.c_str());
        return 2;
    }
    Input::SetRecorder(recorder.get());
    s.opened->recorder = std::move(recorder);
    return 0;
}

int StartEngine(Session& s, const SceneSet& scenes) {
    using namespace engine;
    const AppOptions& options = s.options;
    Opened& o = *s.opened;
    o.engine = std::make_unique<Engine>();
    Engine& engine = *o.engine;
    if (o.window) {
        // Created before the scene so it draws from the first frame; it dies with the engine,
        // before the backend drops the context.
        o.renderer = &engine.GetModule<Renderer>();
        if (!o.renderer->Attach(o.window->Api())) {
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
    engine.GetModule<HeldPrefsRetry>();
    if (scenes.registerScenes) scenes.registerScenes(engine, s.ads);
    if (scenes.attachTools) scenes.attachTools(engine, s.ads);
    std::string first = options.scene.empty() ? scenes.firstScene : options.scene;
    bool loaded = false;
    {
        // The managers of the first scene create the keys a first launch lacks: they land in one
        // commit, so a kill during the first launch leaves all of them or none.
        PrefsBatch firstKeys;
        loaded = engine.LoadSceneNow(first);
    }
    if (!loaded) {
        std::fprintf(stderr, "slowshot: no scene named '%s'\n", first.c_str());
        return 2;
    }
    return 0;
}

// Everything before the frames, stage by stage; stops at the first that cannot start. What the
// earlier stages opened is closed by its owner in the session.
int Open(Session& s, const SceneSet& scenes) {
#if defined(__EMSCRIPTEN__)
    engine::PersistentFiles::Install();  // before the data directory is made and the first database opens
#endif
    for (int (*stage)(Session&) : {LockDataDir, OpenTrace, SeedRandom, LoadScript, OpenPlatform,
                                   OpenPlayerStore, ReadAccounts, AttachRecorder}) {
        if (const int code = stage(s); code != 0) return code;
    }
    return StartEngine(s, scenes);
}

// ---- the frames

// Times the scene's frames and a bare loop, and prints the figures.
void RunBenchmark(Session& s) {
    using namespace engine;
    Opened& o = *s.opened;
    const FrameBenchmarkResult r =
        FrameBenchmark::Run(*o.engine, *o.platform.Backend(), *o.renderer, s.options.benchmarkFrames);
    std::printf(
        "benchmark: scene %s\nbenchmark: scene after the first second %s\n"
        "benchmark: bare clear-and-present %s\nbenchmark: scene/bare median %.2f\n",
        r.scene.Describe().c_str(), r.sceneAfterFirstSecond.Describe().c_str(), r.bare.Describe().c_str(),
        r.Ratio());
}

// After each frame while a screenshot is asked for: saves it once its moment has come, and ends
// the frames then.
bool TakeScreenshotWhenDue(Session& s) {
    using namespace engine;
    ++s.frame;
    s.shotDue = s.options.atTime ? Time::UnscaledNow() >= *s.options.atTime - 1e-9
                                 : s.frame >= s.options.atFrame.value_or(1);
    if (!s.shotDue) return true;
    s.opened->renderer->Finish();
    s.shotSaved = Screenshot::Save(s.options.screenshotPath, Screen::Width(), Screen::Height());
    return false;
}

// What the frames were for is over: the exit code of the run.
void FramesEnded(Session& s, std::int64_t frames) {
    using namespace engine;
    // A bot that could not play its levels as its policy means fails the run.
    if (auto* bot = s.opened->engine->FindModule<autoplay::Bot>(); bot && s.exitCode == 0)
        s.exitCode = bot->ExitCode();
    Log::Info("Slowshot stopping after {} frames", frames);
    if (!s.options.screenshotPath.empty() && !s.shotSaved) {
        std::fprintf(stderr,
                     s.shotDue ? "slowshot: the screenshot '%s' could not be written\n"
                               : "slowshot: the run ended before the screenshot '%s' was due\n",
                     s.options.screenshotPath.c_str());
        s.exitCode = 1;
    }
}

// On the desktop the frames have ended when this returns; in a page they go on from the
// browser's animation frame, holding the session, and this returns at once.
void StartFrames(const std::shared_ptr<Session>& session) {
    using namespace engine;
    Session& s = *session;
    FrameLoopOptions loop;
    loop.maxFrames = s.options.frames;
    loop.script = s.opened->script.get();
    if (!s.options.screenshotPath.empty()) loop.afterTick = [&s] { return TakeScreenshotWhenDue(s); };
    FrameLoop::Start(*s.opened->engine, *s.opened->platform.Backend(), std::move(loop),
                     [session](std::int64_t frames) {
                         FramesEnded(*session, frames);
                         session->Close();
                     });
}

}  // namespace

int Run(const AppOptions& options, const SceneSet& scenes) {
    if (options.autoplay.validate || options.autoplay.worker) {
        // The validator's runs play without an ads account, as they always have.
        auto registerScenes = [scenes](engine::Engine& engine) {
            if (scenes.registerScenes) scenes.registerScenes(engine, std::nullopt);
        };
        return autoplay::RunValidation(options.autoplay, {registerScenes, scenes.firstScene},
                                       options.tracePath, options.seed);
    }
    auto session = std::make_shared<Session>(options);
    Session& s = *session;
    s.exitCode = Open(s, scenes);
    if (s.exitCode == 0 && options.benchmarkFrames > 0) RunBenchmark(s);
    if (s.exitCode != 0 || options.benchmarkFrames > 0) {
        s.Close();
        return s.exitCode;
    }
    StartFrames(session);
    // A page's frames go on after this returns: its exit code is not known yet.
    return s.closed ? s.exitCode : 0;
}

}  // namespace app
