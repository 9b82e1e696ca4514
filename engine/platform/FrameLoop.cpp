#include "engine/platform/FrameLoop.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

void FrameLoop::RunFrame(Engine& engine, double unscaledDelta, ScriptedInput* script) {
    // Script times are unscaled seconds since start; this frame stands for the time at its end.
    if (script) script->Feed(Time::UnscaledNow() + unscaledDelta);
    Input::BeginFrame();
    engine.Tick(unscaledDelta);
}

std::int64_t FrameLoop::Run(Engine& engine, PlatformBackend& backend, const FrameLoopOptions& options) {
    std::int64_t frames = 0;
    while (!backend.QuitRequested()) {
        if (options.maxFrames > 0 && frames >= options.maxFrames) break;
        double dt = backend.BeginFrame();
        RunFrame(engine, dt, options.script);
        ++frames;
        if (options.afterTick && !options.afterTick()) break;
        backend.Present();
    }
    return frames;
}

}  // namespace engine
