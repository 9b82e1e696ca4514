/*
 * Steps the engine frame by frame: the backend reports the elapsed seconds, scripted input is fed,
 * the input frame opens, the engine ticks and the backend presents. Run is Start with a callback
 * that stores the frame count, so both obey the same stopping rules.
 */
#include "engine/platform/FrameLoop.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

void FrameLoop::RunFrame(Engine& engine, double unscaledDelta, ScriptedInput* script) {
    // Script times are unscaled seconds since start; this frame stands for the time at its end,
    // for the script and for the recorder alike.
    const double frameTime = Time::UnscaledNow() + unscaledDelta;
    if (script) script->Feed(frameTime);
    Input::BeginFrame(frameTime);
    engine.Tick(unscaledDelta);
}

void FrameLoop::Start(Engine& engine, PlatformBackend& backend, FrameLoopOptions options,
                      std::function<void(std::int64_t frames)> ended) {
    struct Loop {
        FrameLoopOptions options;
        std::int64_t frames = 0;
    };
    // Held by both callbacks, since a page's frames run after Start has returned.
    auto loop = std::make_shared<Loop>(Loop{std::move(options)});
    auto frame = [&engine, &backend, loop] {
        if (backend.QuitRequested()) return false;
        if (loop->options.maxFrames > 0 && loop->frames >= loop->options.maxFrames) return false;
        double dt = backend.BeginFrame();
        RunFrame(engine, dt, loop->options.script);
        ++loop->frames;
        // The frame is already counted here, so stopping from afterTick includes it in the total
        // but does not present it.
        if (loop->options.afterTick && !loop->options.afterTick()) return false;
        backend.Present();
        return true;
    };
    backend.RunFrames(std::move(frame), [loop, ended = std::move(ended)] {
        if (ended) ended(loop->frames);
    });
}

std::int64_t FrameLoop::Run(Engine& engine, PlatformBackend& backend, const FrameLoopOptions& options) {
    std::int64_t frames = 0;
    // Capturing a local by reference needs a backend whose RunFrames calls `ended` before
    // returning.
    Start(engine, backend, options, [&frames](std::int64_t n) { frames = n; });
    return frames;
}

}  // namespace engine
