// Scene reload of the shipped level scene on the main thread: what a restart or the next level
// costs. Each iteration is one reload (every object destroyed, the scene built again, Awake and
// OnEnable run) and the first frame after it (every Start). Headless, the renderer's share is left
// out; drawn (offscreen window, the renderer attached as the game does) the first frame is drawn
// and finished on the GPU too. The store is in memory; the argument is the level.

#include <benchmark/benchmark.h>

#include <memory>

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

void Reloads(benchmark::State& state, bool drawn) {
    auto data = Content();
    if (!data) {
        state.SkipWithError("the content file is broken");
        return;
    }
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, int(state.range(0)));
    engine::Input::Reset();
    engine::Screen::SetSize(720, 1280);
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
