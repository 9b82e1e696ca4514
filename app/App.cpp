#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/prefs/PlayerPrefs.h"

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

    std::unique_ptr<HeadlessBackend> backend;
    if (options.headless) {
        backend = std::make_unique<HeadlessBackend>();
    } else {
        std::fprintf(stderr, "slowshot: this build has no window backend yet; run with --headless\n");
        return 2;
    }
    if (!backend->Init()) return 2;

    if (PrepareDataDir(options.dataDir)) PlayerPrefs::Open(options.dataDir);
    Log::Info("Slowshot starting (data in '{}')", options.dataDir);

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
        if (scenes.registerScenes) scenes.registerScenes(engine);
        std::string first = options.scene.empty() ? scenes.firstScene : options.scene;
        if (!engine.LoadSceneNow(first)) {
            std::fprintf(stderr, "slowshot: no scene named '%s'\n", first.c_str());
            exitCode = 2;
        } else {
            FrameLoopOptions loop;
            loop.maxFrames = options.frames;
            loop.script = script.get();
            std::int64_t frames = FrameLoop::Run(engine, *backend, loop);
            Log::Info("Slowshot stopping after {} frames", frames);
        }
    }
    Input::SetRecorder(nullptr);
    if (recorder) recorder->Close();
    backend->Shutdown();
    PlayerPrefs::Close();
    Trace::Close();
    return exitCode;
}

}  // namespace app
