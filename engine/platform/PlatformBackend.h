#pragma once
// What the frame loop needs from a platform: a clock, events into engine::Input, a place to show
// the frame. The headless backend and the SDL2 desktop backend implement it.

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
};

}  // namespace engine
