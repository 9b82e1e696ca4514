#pragma once
// The browser backend. The frame is drawn by SDL2's emscripten driver on the page's canvas
// (WebGL 2, which is OpenGL ES 3.0; touch and mouse reach engine::Input as on the desktop, the
// first finger only); the canvas's size comes from the page (it fills the viewport) and is
// followed at the device pixel ratio through resizes and rotation.
//
// The page owns the loop: RunFrames hands the frame to the browser's animation frame and returns.
// The game pauses while the page is hidden (another tab, the phone's home screen), left
// (pagehide, which a page kept in the back-forward cache gets) or frozen by the browser (freeze),
// and while its WebGL context is lost: no frame runs and time does not go on, and the first frame
// after covers one nominal frame, not the time away; the sound is held meanwhile. Hidden, left or
// frozen, the stored files (the prefs and the analytics queue) are written to IndexedDB at once.
// If the browser keeps the sound off when the game goes on, the next touch resumes it (web/pre.js).
// The page's device script (web/device.js) pauses it the same way while it asks for the phone to
// be turned upright, gives it the safe-area insets and the pixel ratio (read each frame into
// engine::Screen), keeps a browser history entry for each layer the Back button would close
// (engine::BackNavigation) and turns the browser's Back into the Escape key.
//
// A lost context (a phone under memory pressure, a GPU reset) is taken back: the loss is
// prevented from being final (webglcontextlost's default), the window's context handlers forget
// the GL objects and a short line says so on the page; on webglcontextrestored they build them
// again and the game goes on where it was. A page cannot quit: a quit request (the bot after its
// levels) is logged and the game stays on screen.

#include <functional>

#include "engine/platform/PlatformBackend.h"
#include "engine/platform/SdlBackend.h"

namespace engine {

class WebBackend final : public PlatformBackend {
public:
    /// Why the game is paused; any of them pauses it.
    enum PauseReason : unsigned { kHidden = 1, kLeft = 2, kFrozen = 4, kContextLost = 8, kUpright = 16 };

    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    bool Init() override;
    /// Events since the last frame; the first frame after a pause covers one nominal frame, not
    /// the time away, and drops the touches and clicks that began during the pause. The length
    /// is in whole microseconds: a shared link carries each frame's length exactly so.
    double BeginFrame() override;
    void Present() override;
    /// Always false; the first quit request is logged.
    bool QuitRequested() const override;
    void Shutdown() override;
    bool HasDisplay() const override { return true; }
    /// Schedules `frame` on the browser's animation frame and returns at once.
    void RunFrames(std::function<bool()> frame, std::function<void()> ended) override;

    /// The SDL window behind the canvas (its GL API, its size, its context handlers).
    SdlBackend& Window() { return m_window; }
    /// Sets or clears one reason to pause (the page's events); public for the event callbacks.
    void SetPaused(PauseReason reason, bool on);
    bool Paused() const { return m_pauseReasons != 0; }
    /// The canvas's context is gone (webglcontextlost) or back (webglcontextrestored).
    void OnContextLost();
    void OnContextRestored();
    /// The page covers the game and asks for the phone to be turned upright (a phone held in
    /// landscape); the game pauses as when hidden. Public for the page's call.
    void SetUprightNeeded(bool needed) { SetPaused(kUpright, needed); }
    /// The backend the page's calls reach, while one is initialised.
    static WebBackend* Current();
    /// From now on the page's touches, clicks and keys reach nothing (a shared replay plays its
    /// own input, and the opener's fingers must not change it).
    void IgnoreLiveInput() { m_ignoreLiveInput = true; }
    bool IgnoresLiveInput() const { return m_ignoreLiveInput; }
    /// Keeps the canvas's drawing buffer at `width` x `height` pixels whatever the page's layout
    /// makes of it (a shared replay plays on the screen it was recorded on).
    void PinCanvasSize(int width, int height);

private:
    static void Frame(void* self);

    SdlBackend m_window;
    std::function<bool()> m_frame;
    std::function<void()> m_ended;
    bool m_running = false;
    unsigned m_pauseReasons = 0;
    int m_reportedBackLayers = -1;
    bool m_resumed = false;
    bool m_framesShown = false;
    bool m_ignoreLiveInput = false;
    int m_pinnedWidth = 0, m_pinnedHeight = 0;
    mutable bool m_quitLogged = false;
};

}  // namespace engine
