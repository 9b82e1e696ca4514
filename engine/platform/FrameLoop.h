#pragma once
// The loop shared by every backend: feed scripted input, open the input frame, tick the engine,
// present; until a quit request or a frame limit.

#include <cstdint>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/platform/PlatformBackend.h"

namespace engine {

class ScriptedInput;

struct FrameLoopOptions {
    /// Quit after this many frames (0: no limit).
    std::int64_t maxFrames = 0;
    /// Timed input fed before each frame (nullptr: none).
    ScriptedInput* script = nullptr;
    /// Called after each frame's Tick and before Present (screenshots, bots, benchmarks).
    /// Returning false ends the loop.
    std::function<bool()> afterTick;
};

class FrameLoop {
public:
    /// Runs frames until quit; returns the number of frames run. For backends that loop
    /// themselves (desktop, headless); a page's loop goes through Start.
    static std::int64_t Run(Engine& engine, PlatformBackend& backend, const FrameLoopOptions& options);
    /// Starts the frames on the backend (see PlatformBackend::RunFrames) and calls `ended` with
    /// the number of frames run once they end. On the desktop that happens before this returns;
    /// in a page this returns at once and the engine and backend must stay alive until `ended`.
    static void Start(Engine& engine, PlatformBackend& backend, FrameLoopOptions options,
                      std::function<void(std::int64_t frames)> ended);
    /// One frame: input, tick. Exposed for tests and harnesses that step by hand.
    static void RunFrame(Engine& engine, double unscaledDelta, ScriptedInput* script);
};

}  // namespace engine
