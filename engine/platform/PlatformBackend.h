#pragma once
// What the frame loop needs from a platform: a clock, events into engine::Input, a place to show
// the frame, and who runs the frames. The headless backend, the SDL2 desktop backend and the web
// backend implement it.

#include <functional>

namespace engine {

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    /// Opens what the backend needs (window, context, devices). False means it cannot run; the
    /// reason is logged.
    virtual bool Init() = 0;
    /// Polls platform events into engine::Input and returns the unscaled seconds this frame
    /// covers.
    virtual double BeginFrame() = 0;
    /// Shows the frame that was just drawn.
    virtual void Present() {}
    /// True once the user or the system asked the program to end.
    virtual bool QuitRequested() const = 0;
    virtual void Shutdown() {}
    /// True when frames are drawn to a real surface.
    virtual bool HasDisplay() const { return false; }
    /// Calls `frame` once a frame until it returns false, then `ended`. Here (desktop, headless)
    /// that is a loop, so this returns once the frames have ended. A browser page owns its loop
    /// instead: the web backend hands `frame` to the page's animation frame and returns at once,
    /// so whatever the two functions use must outlive the call.
    virtual void RunFrames(std::function<bool()> frame, std::function<void()> ended) {
        while (frame()) {
        }
        ended();
    }
};

}  // namespace engine
