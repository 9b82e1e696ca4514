// Frame overhead of the engine core: many live components with an empty Update and many
// running routines, with nothing else in the frame.

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

struct Empty : engine::Component {
    void Update() override {}
};

struct Ticker : engine::Component {
    int ticks = 0;
    engine::Routine Loop() {
        for (;;) {
            co_await engine::NextFrame{};
            ++ticks;
        }
    }
};

void BM_Frame(benchmark::State& state) {
    const int components = int(state.range(0));
    const int routines = int(state.range(1));
    engine::Engine e;
    for (int i = 0; i < components; ++i) engine::GameObject::Create("c").AddComponent<Empty>();
    auto& ticker = engine::GameObject::Create("routines").AddComponent<Ticker>();
    for (int i = 0; i < routines; ++i) ticker.StartCoroutine(ticker.Loop());
    e.Tick(1.0 / 60.0);
    for (auto _ : state) e.Tick(1.0 / 60.0);
    state.counters["routine_steps"] = ticker.ticks;
}
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace
