#include "app/App.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <variant>

#include "app/HeldPrefsRetry.h"
#include "app/LevelReplayKeeper.h"
#include "app/ReplayRun.h"
#include "app/RunOwners.h"
#include "app/StoreCrashPoint.h"
#include "app/autoplay/act/Bot.h"
#include "app/autoplay/run/Validator.h"
#include "app/autoplay/view/LevelSetup.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/BoundedFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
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
#include "engine/platform/GuideKey.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/SdlBackend.h"
#include "engine/platform/Vibration.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBatch.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/StoredKeysCheck.h"
#include "services/ads/AdSdk.h"
#include "services/config/AccountSettingsLoader.h"
#if defined(__EMSCRIPTEN__)
#include "app/web/PageTitle.h"
#include "app/web/ShareBridge.h"
#include "app/web/ShareButton.h"
#include "engine/platform/web/PersistentFiles.h"
#include "engine/platform/web/WebBackend.h"
#endif

namespace app {
namespace {

// The data directory made when missing and tried once with a file of our own: one that cannot
// hold a file (a file in its place, no permission, a read-only disk) would lose everything the
// run earns, so the run does not start. A full disk is no such case: it may be freed while the
// game runs, and the store keeps what it cannot write until then. The reason, or nothing when
// it can be used.
std::optional<std::string> PrepareDataDir(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot be made (" + ec.message() + ")";
    if (!fs::is_directory(dir, ec)) return "is not a directory";
#if !defined(__EMSCRIPTEN__)  // the page's directory is its own memory, written to IndexedDB
    const fs::path probe = fs::path(dir) / (".slowshot-probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != ENOSPC && errno != EDQUOT)
        return std::string("cannot hold a file (") + std::strerror(errno) + ")";
    if (fd < 0) return std::nullopt;
    ::close(fd);
    fs::remove(probe, ec);
#endif
    return std::nullopt;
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
    SceneSet::Accounts accounts;       // for the scenes' advertising and analytics managers
    std::optional<ReplayPlan> replay;  // a --replay run: what it plays, on which throwaway store
    std::int64_t frame = 0;
    bool shotDue = false, shotSaved = false;
    bool glResetDone = false;
    bool framesOutFailed = false;
    std::int64_t framesSaved = 0;
    int exitCode = 0;
    bool closed = false;

    // Everything after the run, in the order the parts depend on each other (see Opened). SDL's
    // audio quits beside the engine's teardown (it can wait up to 100 ms for SDL's ALSA hotplug
    // thread) and before the platform quits SDL.
    void Close() {
        std::thread audioQuit;
        if (opened->window) {
            // What they call belongs to the engine, which goes now.
            opened->window->SetContextHandlers({});
            opened->window->SetPauseHandler({});
        }
        if (opened->engine) {
            if (auto* mixer = opened->engine->FindModule<engine::AudioMixer>())
                audioQuit = mixer->CloseDeviceInBackground();
            opened->engine.reset();
        }
        if (audioQuit.joinable()) audioQuit.join();
        opened.reset();
        if (replay) RemoveReplayDataDir(*replay);
        closed = true;
    }
};

// The stored level a replay's level started on (a fresh store's 1 when it had none).
[[maybe_unused]] int StoredLevelOf(const LevelReplay& level) {
    for (const auto& [key, value] : level.keys)
        if (key == "Level" && std::holds_alternative<std::int32_t>(value))
            return std::get<std::int32_t>(value);
    return 1;
}

// One log line for a shared replay this build cannot play, and on the page one for the player.
void RefuseSharedReplay(const std::string& file, const std::string& message) {
    engine::Log::Warning("{}; the game starts as usual", message);
#if defined(__EMSCRIPTEN__)
    // "slowshot: the replay 'FILE' was played by build ...": the player reads the reason.
    const std::string named = "slowshot: the replay '" + engine::PrintableText(file, 200) + "'";
    std::string reason = message.rfind(named, 0) == 0 ? message.substr(named.size()) : message;
    if (reason.starts_with(": ") || reason.starts_with(' ')) reason.erase(0, reason.starts_with(' ') ? 1 : 2);
    PageSharedReplayRefused("This shared shot cannot be played here (" + reason +
                            "). Here is your own game.");
#else
    (void)file;
#endif
}

// ---- opening, one stage each; non-zero is the exit code of a run that cannot start

// One running game per data directory: two would each keep their own cached coins and overwrite
// each other's progress.
int LockDataDir(Session& s) {
    using engine::DataDirLock;
    const AppOptions& options = s.options;
    if (const auto problem = PrepareDataDir(options.dataDir)) {
#if defined(__EMSCRIPTEN__)
        // The page's files live in its own memory and IndexedDB: play on from memory.
        engine::Log::Error("the data directory '{}' {}; preferences stay in memory this run",
                           engine::PrintableText(options.dataDir), *problem);
        return 0;
#else
        std::fprintf(stderr, "slowshot: the data directory '%s' %s; pass another --data-dir\n",
                     engine::PrintableText(options.dataDir).c_str(), problem->c_str());
        return 2;
#endif
    }
    s.dataDirReady = true;
    DataDirLock& lock = s.opened->dataDirLock;
    switch (lock.Acquire(options.dataDir)) {
        case DataDirLock::Result::Locked:
            break;
        case DataDirLock::Result::HeldElsewhere:
            std::fprintf(
                stderr,
                "slowshot: another Slowshot is already running on the data directory '%s'; quit it or "
                "pass another --data-dir\n",
                engine::PrintableText(options.dataDir).c_str());
            return 2;
        case DataDirLock::Result::Failed:
            engine::Log::Warning(
                "the data directory '{}' cannot be locked ({}); do not start a second game on it",
                engine::PrintableText(options.dataDir), lock.Problem());
            break;
    }
    return 0;
}

int OpenTrace(Session& s) {
    const std::string& path = s.options.tracePath;
    if (path.empty() || s.opened->trace.Open(path)) return 0;
    std::fprintf(stderr, "slowshot: cannot write the trace file '%s'\n", engine::PrintableText(path).c_str());
    return 2;
}

int SeedRandom(Session& s) {
    // A recording replays only with the random draws it was played with: without --seed one is
    // chosen here, so the record can name it.
    if (!s.options.seed && !s.options.recordPath.empty()) {
        std::random_device device;
        s.options.seed = (std::uint64_t{device()} << 32) | device();
    }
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
    if (s.replay) {
        // The shared replay plays its own input on the canvas it was recorded on.
        page->IgnoreLiveInput();
        page->PinCanvasSize(s.replay->level.screen.width, s.replay->level.screen.height);
    }
    return page;
#else
    const AppOptions& options = s.options;
    const auto [width, height] = options.windowSize.value_or(std::pair{720, 1280});
    if (options.headless)
        return std::make_unique<HeadlessBackend>(HeadlessBackend::kDefaultStep, width, height);
    if (!options.offscreen && !SdlBackend::DisplayAvailable()) {
        std::fprintf(
            stderr,
            "slowshot: no display ($DISPLAY and $WAYLAND_DISPLAY are unset); run with --headless, draw "
            "with --offscreen, or start under Xvfb: xvfb-run -a ./play\n");
        return nullptr;
    }
    SdlBackendOptions sdl;
    sdl.width = width;
    sdl.height = height;
    sdl.gles = options.gles;
    sdl.offscreen = options.offscreen;
    // A window that loses the focus pauses the game; an offscreen run has no one to come back.
    sdl.pauseWhenAway = !options.offscreen;
    sdl.vsync = options.benchmarkFrames == 0;  // a benchmark measures frames, not the refresh rate
    sdl.screenshotDir = options.dataDir;
    auto owned = std::make_unique<SdlBackend>(sdl);
    s.opened->window = owned.get();
    return owned;
#endif
}

int OpenPlatform(Session& s) {
    // A phone's screen for testing: these win over what the platform reports.
    if (s.options.pointScale) engine::Screen::OverridePointScale(*s.options.pointScale);
    if (const auto& i = s.options.safeInsets)
        engine::Screen::OverrideSafeInsets({(*i)[3], (*i)[0], (*i)[1], (*i)[2]});
    std::unique_ptr<engine::PlatformBackend> backend = MakeBackend(s);
    if (backend && s.replay)
        backend = std::make_unique<ReplayClockBackend>(std::move(backend), s.replay->level);
    s.opened->platform.Set(std::move(backend));
    engine::PlatformBackend* platform = s.opened->platform.Backend();
    if (!platform) return 2;
    if (!platform->Init()) {
        if (s.opened->window)
            std::fprintf(stderr, "slowshot: no window or GL context could be made (see the log above)\n");
        return 2;
    }
    // A display too small for the window shrinks it, and the replay's taps land elsewhere.
    if (s.replay && (engine::Screen::Width() != s.replay->level.screen.width ||
                     engine::Screen::Height() != s.replay->level.screen.height))
        engine::Log::Warning(
            "replay: the window is {}x{}, not the {}x{} the level was played on; it may play "
            "differently (try --offscreen)",
            engine::Screen::Width(), engine::Screen::Height(), s.replay->level.screen.width,
            s.replay->level.screen.height);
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
    Log::Info("Slowshot starting (data in '{}')", PrintableText(options.dataDir));
    return 0;
}

// The largest settings file read: a few dozen keys take a few kilobytes.
constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// The settings as the file (--config, else slowshot.toml in the data directory when there is one)
// and the environment give them; nothing when the file itself cannot be taken (not a regular file,
// too big, unreadable), which is said in one line.
std::optional<services::config::AccountSettings> LoadAccountSettings(const AppOptions& options) {
    namespace fs = std::filesystem;
    using services::config::AccountSettingsLoader;
    const bool named = !options.configPath.empty();
    const fs::path path = named ? fs::path(options.configPath)
                                : fs::path(options.dataDir) / AccountSettingsLoader::kDefaultFileName;
    std::error_code ec;
    if (!named && !fs::exists(fs::symlink_status(path, ec)))
        return AccountSettingsLoader::Load(std::nullopt, options.dataDir);
    // Read here with a bound, so a FIFO, a device or a huge file never stalls or fills the memory.
    engine::BoundedFileRead read = engine::ReadBoundedFile(path, kMaxSettingsFileBytes);
    if (!read.text) {
        std::fprintf(stderr, "slowshot: the settings file '%s' %s\n",
                     engine::PrintableText(path.string()).c_str(), read.problem.c_str());
        return std::nullopt;
    }
    return AccountSettingsLoader::Parse(*read.text, engine::PrintableText(path.string()));
}

// Account settings: a bad or missing value takes that service offline; the game still runs.
int ReadAccounts(Session& s) {
    const AppOptions& options = s.options;
    std::optional<services::config::AccountSettings> loaded = LoadAccountSettings(options);
    if (!loaded) return 2;
    if (s.replay) {
        // A replay is not play: nothing it does reaches the analytics service or an ad account.
        loaded->analytics = {};
        loaded->analytics.offlineReason = "a replay sends nothing";
        loaded->ads.source = services::config::AdsSource::House;
    }
    const services::config::AccountSettings& settings = *loaded;
    // No ads account configured: the house ads, so the banner, the interstitial and the rewarded
    // continue all show on a fresh checkout.
    if (settings.ads.source == services::config::AdsSource::House)
        services::ads::AdSdk::UseHouseAds(settings.ads.local);
    else
        services::ads::AdSdk::UseLocalNetwork(settings.ads.local);
    s.accounts.ads = settings.ads;
    s.accounts.analytics = Managers::AnalyticsSetup{settings.analytics, options.dataDir};
    return 0;
}

int AttachRecorder(Session& s) {
    using namespace engine;
    Input::Reset();  // before the recorder attaches: a reset also detaches it
    if (s.options.recordPath.empty()) return 0;
    auto recorder = std::make_unique<InputRecorder>();
    // What a replay needs besides the events: the same random draws, from a copy of the data
    // directory as it was when this run started.
    const std::string note = "replay: --script <this file> --seed " + std::to_string(*s.options.seed) +
                             " on a copy of the data directory as it was before this run";
    if (!recorder->Open(s.options.recordPath, note)) {
        std::fprintf(stderr, "slowshot: cannot write the input record '%s'\n",
                     engine::PrintableText(s.options.recordPath).c_str());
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
        Renderer* renderer = o.renderer = &engine.GetModule<Renderer>();
        engine.GetModule<GuideKey>();  // F3's guide lines
        if (!renderer->Attach(o.window->Api())) {
            std::fprintf(stderr, "slowshot: the renderer cannot start (see the log above)\n");
            return 2;
        }
        // A lost or replaced context: the renderer builds again on the new one.
        o.window->SetContextHandlers(
            {[renderer] { renderer->ContextLost(); }, [renderer] { return renderer->ContextRestored(); }});
        // Without a sound device the mixer pumps itself, so play goes on silently.
        AudioMixer& mixer = engine.GetModule<AudioMixer>();
        mixer.OpenDevice();
        o.window->SetPauseHandler([&mixer](bool paused) { mixer.PauseDevice(paused); });
    }
    // The bot looks at each drawn frame and answers through the input layer, like a person.
    if (options.autoplay.autoplay) autoplay::Bot::Attach(engine, autoplay::BotOptionsFor(options.autoplay));
#if defined(__EMSCRIPTEN__)
    engine.GetModule<PageTitle>();
    // A shared replay has the button too, so its scene is the one it was recorded in, but no
    // action: nothing it plays reaches it.
    ShareButton& share = engine.GetModule<ShareButton>();
    if (!s.replay) share.SetAction(ShareLevelInProgress);
#endif
    engine.GetModule<HeldPrefsRetry>();
    if (scenes.registerScenes) scenes.registerScenes(engine, s.accounts);
    if (scenes.attachTools) scenes.attachTools(engine, s.accounts);
    // A replay starts on the clocks and random draws its level started on; any other run keeps
    // the replays of the levels it plays.
    if (s.replay) {
        engine.GetModule<ReplayLevelEnd>();
        ApplyReplayStart(s.replay->level);
    } else if (s.dataDirReady)
        engine.GetModule<LevelReplayKeeper>().Start(options.dataDir, BuildVersion(), scenes.contentHash);
    std::string first = options.scene.empty() ? scenes.firstScene : options.scene;
    bool loaded = false;
    // The managers of the first scene create the keys a first launch lacks: they land in one
    // commit, so a kill during the first launch leaves all of them or none. A replay of a level
    // that began later in its run (a reload) commits as that reload did, at once.
    if (!s.replay || s.replay->level.clocks.frameCount == 0) {
        PrefsBatch firstKeys;
        loaded = engine.LoadSceneNow(first);
    } else {
        loaded = engine.LoadSceneNow(first);
    }
    if (!loaded) {
        std::fprintf(stderr, "slowshot: no scene named '%s'\n", engine::PrintableText(first).c_str());
        return 2;
    }
    if (s.replay) ResumeReplayPacing(s.replay->level);
    return 0;
}

// Everything before the frames, stage by stage; stops at the first that cannot start. What the
// earlier stages opened is closed by its owner in the session.
int Open(Session& s, const SceneSet& scenes) {
#if defined(__EMSCRIPTEN__)
    engine::PersistentFiles::Install();  // before the data directory is made and the first database opens
#endif
    // The script is read once the platform has set the window's size, which bounds its positions.
    for (int (*stage)(Session&) : {LockDataDir, OpenTrace, SeedRandom, OpenPlatform, LoadScript,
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

// After each frame: asks the window for the context reset --gl-reset-at wants, once its moment has
// come (the window replaces the context before the next frame).
void RequestGlResetWhenDue(Session& s) {
    if (s.glResetDone || !s.options.glResetAt || !s.opened->window) return;
    if (engine::Time::UnscaledNow() < *s.options.glResetAt - 1e-9) return;
    s.glResetDone = true;
    s.opened->window->RequestContextReset();
}

// After each frame with --frames-out: the frame as a numbered PNG, for a clip. A frame that
// cannot be saved ends the run.
bool SaveFrame(Session& s) {
    using namespace engine;
    s.opened->renderer->Finish();
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(++s.framesSaved));
    const std::filesystem::path path = std::filesystem::path(s.options.framesOutDir) / name;
    if (Screenshot::Save(path.string(), Screen::Width(), Screen::Height())) return true;
    std::fprintf(stderr, "slowshot: the frame '%s' could not be written\n",
                 PrintableText(path.string()).c_str());
    s.framesOutFailed = true;
    return false;
}

// What the frames were for is over: the exit code of the run.
void FramesEnded(Session& s, std::int64_t frames) {
    using namespace engine;
    // A bot that could not play its levels as its policy means fails the run.
    if (auto* bot = s.opened->engine->FindModule<autoplay::Bot>(); bot && s.exitCode == 0)
        s.exitCode = bot->ExitCode();
    if (auto* keeper = s.opened->engine->FindModule<LevelReplayKeeper>()) keeper->Finish();
    if (auto* end = s.opened->engine->FindModule<ReplayLevelEnd>()) end->FramesEnded();
#if defined(__EMSCRIPTEN__)
    if (s.replay) PageSharedReplayEnded();
#endif
    if (s.framesOutFailed && s.exitCode == 0) s.exitCode = 2;
    Log::Info("Slowshot stopping after {} frames", frames);
    if (!s.options.screenshotPath.empty() && !s.shotSaved) {
        std::fprintf(stderr,
                     s.shotDue ? "slowshot: the screenshot '%s' could not be written\n"
                               : "slowshot: the run ended before the screenshot '%s' was due\n",
                     engine::PrintableText(s.options.screenshotPath).c_str());
        // A picture that cannot be written is refused like any other output (2); one whose
        // moment never came is a run that did not do what it was for (1).
        s.exitCode = s.shotDue ? 2 : 1;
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
    const bool shot = !s.options.screenshotPath.empty(), framesOut = !s.options.framesOutDir.empty();
    loop.afterTick = [&s, shot, framesOut] {
        RequestGlResetWhenDue(s);
        if (framesOut && !SaveFrame(s)) return false;
        return !shot || TakeScreenshotWhenDue(s);
    };
    FrameLoop::Start(*s.opened->engine, *s.opened->platform.Backend(), std::move(loop),
                     [session](std::int64_t frames) {
                         FramesEnded(*session, frames);
                         session->Close();
                     });
}

}  // namespace

int Run(const AppOptions& options, const SceneSet& scenes) {
    if (options.autoplay.validate || options.autoplay.worker) {
        // The validator's runs play without an ads account, as they always have, and send no
        // analytics: each keeps its queue in the run's own data directory.
        auto registerScenes = [scenes](engine::Engine& engine, const std::filesystem::path& dataDir) {
            if (scenes.registerScenes)
                scenes.registerScenes(engine, {std::nullopt, autoplay::HeadlessRunAnalytics(dataDir)});
        };
        return autoplay::RunValidation(options.autoplay, {registerScenes, scenes.firstScene},
                                       options.tracePath, options.seed);
    }
    auto session = std::make_shared<Session>(options);
    Session& s = *session;
#if defined(__EMSCRIPTEN__)
    // Before a replay's throwaway store is seeded: every database of the page goes through it.
    engine::PersistentFiles::Install();
#endif
    if (!options.replayPath.empty() || !options.sharedReplayPath.empty()) {
        const bool shared = options.replayPath.empty();
        const std::string& file = shared ? options.sharedReplayPath : options.replayPath;
        std::string message;
        s.replay = PrepareReplay(file, scenes.contentHash, message);
        if (!s.replay && !shared) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return 2;
        }
        if (!s.replay) {
            // A shared replay this build cannot play: said once, and the player's own game starts.
            RefuseSharedReplay(file, message);
        } else {
            // The replay's own screen and throwaway store; its input positions are that screen's.
            const LevelReplay::ScreenShape& screen = s.replay->level.screen;
            s.options.dataDir = s.replay->dataDir.string();
            s.options.windowSize = std::pair{screen.width, screen.height};
            s.options.pointScale = screen.pointScale;
            s.options.safeInsets = screen.safeInsets;
#if defined(__EMSCRIPTEN__)
            if (shared)
                PageSharedReplayStarts(StoredLevelOf(s.replay->level), screen.width, screen.height,
                                       screen.pointScale);
#endif
        }
    }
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
