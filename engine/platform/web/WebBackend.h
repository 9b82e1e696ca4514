#pragma once
// The browser backend. The frame is drawn by SDL2's emscripten driver on the page's canvas
// (WebGL 2, which is OpenGL ES 3.0; touch and mouse reach engine::Input as on the desktop, the
// first finger only); the canvas's size comes from the page (it fills the viewport) and is
// followed at the device pixel ratio through resizes and rotation.
//
// The page owns the loop: RunFrames hands the frame to the browser's animation frame and returns.
// While the page is hidden (another tab, the phone's home screen) no frame runs and time does not
// go on; the stored files (the prefs and the analytics queue) are written to IndexedDB at once and
// the sound is paused. The page's device script (web/device.js) pauses it the same way while it
// asks for the phone to be turned upright, gives it the safe-area insets and the pixel ratio
// (read each frame into engine::Screen), keeps a browser history entry for each layer the Back
// button would close (engine::BackNavigation) and turns the browser's Back into the Escape key. A
// page cannot quit: a quit request (the bot after its levels) is logged and the game stays on
// screen.

#include <functional>

#include "engine/platform/PlatformBackend.h"
#include "engine/platform/SdlBackend.h"

namespace engine {

class WebBackend final : public PlatformBackend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    bool Init() override;
    /// Events since the last frame; the first frame after the page was hidden covers one
    /// nominal frame, not the time away.
    double BeginFrame() override;
    void Present() override;
    /// Always false; the first quit request is logged.
    bool QuitRequested() const override;
    void Shutdown() override;
    bool HasDisplay() const override { return true; }
    /// Schedules `frame` on the browser's animation frame and returns at once.
    void RunFrames(std::function<bool()> frame, std::function<void()> ended) override;

    /// The SDL window behind the canvas (its GL API, its size).
    SdlBackend& Window() { return m_window; }
    /// Hidden or shown now (the page's visibilitychange); public for the event callback.
    void SetHidden(bool hidden);
    bool Hidden() const { return m_hidden; }
    /// The page covers the game and asks for the phone to be turned upright (a phone held in
    /// landscape); the game pauses as when hidden. Public for the page's call.
    void SetUprightNeeded(bool needed);
    /// The backend the page's calls reach, while one is initialised.
    static WebBackend* Current();

private:
    static void Frame(void* self);
    /// Pauses or resumes the loop and the sound when the reasons to pause change.
    void ApplyPause(bool wasPaused);
    bool Paused() const { return m_hidden || m_uprightNeeded; }

    SdlBackend m_window;
    std::function<bool()> m_frame;
    std::function<void()> m_ended;
    bool m_running = false;
    bool m_hidden = false;
    bool m_uprightNeeded = false;
    int m_reportedBackLayers = -1;
    bool m_resumed = false;
    bool m_framesShown = false;
    mutable bool m_quitLogged = false;
};

}  // namespace engine
