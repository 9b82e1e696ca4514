// Scene reload of the shipped level scene on the main thread: what a restart or the next level
// costs. Each iteration is one reload (every object destroyed, the scene built again, Awake and
// OnEnable run) and the first frame after it (every Start). Headless, the renderer's share is left
// out; drawn (offscreen window, the renderer attached as the game does) the first frame is drawn
// and finished on the GPU too. The two halves of a reload are also timed on their own: tearing
// down a played scene (a load of an empty scene) and building it into an empty engine. The store
// is in memory; the argument is the level.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/Content.h"
#include "content/data/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "game/Constants.h"

namespace {

std::shared_ptr<const content::ContentData> Content() {
    static const std::shared_ptr<const content::ContentData> data = [] {
        content::LoadResult loaded = content::ContentLoader::LoadFile(content::ContentLoader::DefaultPath());
        return loaded.Ok() ? std::make_shared<const content::ContentData>(std::move(*loaded.data)) : nullptr;
    }();
    return data;
}

/// The shipped content with a fresh store on the benchmark's level (its argument) and a
/// phone-sized screen; nullptr (and the benchmark skipped) when the content file is broken.
std::shared_ptr<const content::ContentData> PrepareLevel(benchmark::State& state) {
    auto data = Content();
    if (!data) {
        state.SkipWithError("the content file is broken");
        return nullptr;
    }
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, int(state.range(0)));
    engine::Input::Reset();
    engine::Screen::SetSize(720, 1280);
    return data;
}

void Reloads(benchmark::State& state, bool drawn) {
    auto data = PrepareLevel(state);
    if (!data) return;
    std::unique_ptr<engine::SdlBackend> window;
    if (drawn) {
        engine::SdlBackendOptions options;
        options.offscreen = true;
        window = std::make_unique<engine::SdlBackend>(options);
        if (!window->Init()) {
            state.SkipWithError("no offscreen GL context");
            return;
        }
    }
    {
        engine::Engine engine;
        engine::Renderer* renderer = nullptr;
        if (window) {
            renderer = &engine.GetModule<engine::Renderer>();
            if (!renderer->Attach(window->Api())) {
                state.SkipWithError("the renderer does not start");
                return;
            }
        }
        content::RegisterScenes(engine, data);
        engine.LoadSceneNow(content::kLevelScene);
        for (int i = 0; i < 3; ++i) engine.Tick(1.0 / 60.0);
        for (auto _ : state) {
            engine.LoadSceneNow(content::kLevelScene);
            engine.Tick(1.0 / 60.0);
            if (renderer) renderer->Finish();
        }
        state.counters["objects"] = double(engine.ObjectCount());
    }
    if (window) window->Shutdown();
}

enum class Half { Destroy, Build };

/// One half of a reload, the other half done with the clock paused.
void ReloadHalf(benchmark::State& state, Half timed) {
    auto data = PrepareLevel(state);
    if (!data) return;
    engine::Engine engine;
    content::RegisterScenes(engine, data);
    const std::string empty = "empty";
    engine.RegisterScene(empty, [] {});
    std::size_t objects = 0;
    for (auto _ : state) {
        // Built, with its first frame (every Start) as in BM_SceneReload, then played a little.
        if (timed == Half::Destroy) state.PauseTiming();
        engine.LoadSceneNow(content::kLevelScene);
        engine.Tick(1.0 / 60.0);
        if (timed == Half::Build) state.PauseTiming();
        for (int i = 0; i < 2; ++i) engine.Tick(1.0 / 60.0);
        objects = engine.ObjectCount();
        if (timed == Half::Destroy) state.ResumeTiming();
        engine.LoadSceneNow(empty);
        if (timed == Half::Build) state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

void BM_SceneDestroy(benchmark::State& state) {
    ReloadHalf(state, Half::Destroy);
}
BENCHMARK(BM_SceneDestroy)->Arg(21)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// The build alone, with the first frame after it.
void BM_SceneBuild(benchmark::State& state) {
    ReloadHalf(state, Half::Build);
}
BENCHMARK(BM_SceneBuild)->Arg(21)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// Reading and checking the designers' file, which start-up does before the window opens.
void BM_ContentLoad(benchmark::State& state) {
    for (auto _ : state) {
        content::LoadResult loaded = content::ContentLoader::LoadFile(content::ContentLoader::DefaultPath());
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ContentLoad)->Unit(benchmark::kMillisecond);

void BM_SceneReload(benchmark::State& state) {
    Reloads(state, false);
}
BENCHMARK(BM_SceneReload)->Arg(1)->Arg(21)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SceneReloadDrawn(benchmark::State& state) {
    Reloads(state, true);
}
BENCHMARK(BM_SceneReloadDrawn)->Arg(21)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
