/*
 * Times two loops over the same backend, first with the engine ticking and then with a plain
 * clear, and turns the measured durations into statistics. Both loops stop at a quit request, so a
 * quit during the first leaves the second without samples.
 */
#include "engine/platform/FrameBenchmark.h"

#include <chrono>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

FrameBenchmarkResult FrameBenchmark::Run(Engine& engine, PlatformBackend& backend, Renderer& renderer,
                                         std::int64_t frames) {
    FrameBenchmarkResult result;
    std::vector<double> times, later;
    times.reserve(std::size_t(frames > 0 ? frames : 0));
    later.reserve(times.capacity());
    double elapsed = 0.0;
    for (std::int64_t i = 0; i < frames && !backend.QuitRequested(); ++i) {
        const Clock::time_point start = Clock::now();
        const double dt = backend.BeginFrame();
        FrameLoop::RunFrame(engine, dt, nullptr);
        renderer.Finish();
        backend.Present();
        times.push_back(Seconds(start, Clock::now()));
        // The test uses the frame time before this frame is added: with steps of 0.25 s, four
        // frames bring the sum to 1.0 and the fifth is the first one kept here.
        if (elapsed >= 1.0) later.push_back(times.back());
        elapsed += dt;
    }
    result.scene = FrameTimeStats::From(times);
    result.sceneAfterFirstSecond = FrameTimeStats::From(later);

    times.clear();
    for (std::int64_t i = 0; i < frames && !backend.QuitRequested(); ++i) {
        const Clock::time_point start = Clock::now();
        // Called for its event polling, so a quit is still noticed; the returned step is not
        // needed without a tick.
        backend.BeginFrame();
        renderer.RenderClearOnly();
        renderer.Finish();
        backend.Present();
        times.push_back(Seconds(start, Clock::now()));
    }
    result.bare = FrameTimeStats::From(times);
    return result;
}

}  // namespace engine
