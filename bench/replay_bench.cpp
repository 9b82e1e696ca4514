// What keeping a level's replay costs the frame that ends the level: writing it as text (the file
// itself is written on a thread of its own), and reading one back for --replay.

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "app/LevelReplay.h"

namespace {

// A level of `frames` frames at 60 Hz whose finger moves on every `every`-th frame.
app::LevelReplay Level(std::int64_t frames, int every) {
    app::LevelReplay r;
    r.build = app::BuildVersion();
    r.contentHash = app::ContentHash("levels");
    std::ostringstream state;
    state << std::mt19937_64(1);
    r.randomState = state.str();
    r.keys = {{"Level", 57}, {"Ids", std::string(600, 'x')}, {"Coins", 1234}, {"LevelEnd", 0}};
    for (std::int64_t f = 0; f < frames; ++f) {
        r.AddFrame(1.0 / 60.0);
        if (f % every != 0) continue;
        engine::InputEvent move;
        move.type = engine::InputEventType::PointerMove;
        move.x = 360.0f + float(f % 97) * 0.37f;
        move.y = 700.0f - float(f % 53) * 0.61f;
        move.hasPosition = true;
        r.events.emplace_back(f, move);
    }
    return r;
}

void BM_WriteLevelText(benchmark::State& state) {
    const app::LevelReplay level = Level(state.range(0), int(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = level.ToText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
// A 30 s level steered a third of the time, and a 5 min level steered all the way.
BENCHMARK(BM_WriteLevelText)->Args({1800, 3})->Args({18000, 1})->Unit(benchmark::kMillisecond);

void BM_ReadLevelText(benchmark::State& state) {
    const std::string text = Level(state.range(0), int(state.range(1))).ToText();
    for (auto _ : state) {
        std::string problem;
        benchmark::DoNotOptimize(app::LevelReplay::FromText(text, problem));
    }
}
BENCHMARK(BM_ReadLevelText)->Args({1800, 3})->Args({18000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
