#pragma once
// Frame timing for --benchmark-frames: N frames of the running scene (input, tick, draw,
// present, with the GPU finished each frame so its work is counted), then N frames of a bare
// clear-and-present loop in the same process and context, so the figure can be read against
// what the machine costs for doing nothing.

#include <cstdint>

#include "engine/render/FrameTimeStats.h"

namespace engine {

class Engine;
class PlatformBackend;
class Renderer;

struct FrameBenchmarkResult {
    FrameTimeStats scene;
    /// The scene's frames from one second of frame time on: the start's one-off costs left out.
    FrameTimeStats sceneAfterFirstSecond;
    FrameTimeStats bare;
    /// scene median over bare median (0 when the bare median is 0).
    double Ratio() const { return bare.median > 0.0 ? scene.median / bare.median : 0.0; }
};

class FrameBenchmark {
public:
    /// Runs both loops for `frames` frames each (stopping early on a quit request).
    static FrameBenchmarkResult Run(Engine& engine, PlatformBackend& backend, Renderer& renderer,
                                    std::int64_t frames);
};

}  // namespace engine
