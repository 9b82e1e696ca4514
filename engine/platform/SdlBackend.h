#pragma once
// The desktop backend on SDL2: a resizable, high-DPI aware portrait window titled "Slowshot"
// with an OpenGL 3.3 core context (OpenGL ES 3.0 with `gles`), GL calls through libepoxy. Mouse
// (left button) and touch (the first finger) both drive the one pointer; keys go to
// engine::Input; closing the window asks to quit. F11 toggles fullscreen; F12 saves the frame as
// a PNG into the screenshot directory.
//
// With `offscreen` it uses SDL's offscreen video driver (an EGL surface, no window system at all)
// and a virtual clock of `offscreenStep` per frame, so runs in CI are repeatable: this is what
// --screenshot uses there.
//
// A window that loses the focus or is minimised pauses the game as a hidden page does: no frame
// runs and game time stands still until it is back (BeginFrame waits for it); the frame after
// covers one nominal frame, not the time away (SdlBackendOptions::pauseWhenAway).
//
// The GL context can be replaced while the game runs (RequestContextReset, F9 in a window, or
// --gl-reset-at): the context handlers are told it is gone, a new context is made on the same
// window, and they build again on it, as after a phone's lost GPU.
//
// Sound is not opened here: the audio device belongs to engine/audio (AudioMixer::OpenDevice,
// which brings up SDL's audio subsystem itself); the app opens it once the engine exists.
// Shutdown leaves SDL running while another subsystem (audio) still uses it.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/render/GraphicsApi.h"

struct SDL_Window;

namespace engine {

struct SdlBackendOptions {
    /// Window size in screen points (the drawable may be larger on high-DPI screens); shrunk to
    /// fit the display, keeping its shape.
    int width = 720;
    int height = 1280;
    bool gles = false;
    bool offscreen = false;
    /// Wait for the display's refresh when the driver allows (a refusal is only logged).
    bool vsync = true;
    /// Pause while the window is unfocused or minimised. Off for offscreen runs (the app's choice:
    /// nothing there comes back to a window) and in a page, which pauses on its own events.
    bool pauseWhenAway = true;
    /// Unscaled seconds a frame stands for in offscreen mode.
    double offscreenStep = 1.0 / 60.0;
    /// Where F12 writes screenshots ("" is the working directory).
    std::string screenshotDir;
};

/// What the owner of the GL objects (the renderer) does when the context goes and comes back.
struct GraphicsContextHandlers {
    /// The context is gone or about to go: forget every GL name, call no GL.
    std::function<void()> lost;
    /// A new (or restored) context is current: build everything again; false when that failed.
    std::function<bool()> restored;
};

class SdlBackend final : public PlatformBackend {
public:
    explicit SdlBackend(SdlBackendOptions options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    /// Opens the video subsystem, the window and the GL context and makes it current; sets
    /// engine::Screen to the drawable size. False (logged with SDL's reason) when any step fails.
    bool Init() override;
    /// Polls SDL events into engine::Input and returns the seconds since the last frame (real
    /// time, capped at 0.25 s; the virtual step offscreen).
    double BeginFrame() override;
    /// Saves a requested screenshot, then swaps buffers.
    void Present() override;
    bool QuitRequested() const override;
    /// Drops the context and the window; the engine (and its renderer) must be gone first.
    void Shutdown() override;
    /// True for a real window (not offscreen).
    bool HasDisplay() const override;

    GraphicsApi Api() const { return m_options.gles ? GraphicsApi::GLES30 : GraphicsApi::OpenGL33; }
    /// Drawable size in pixels.
    int DrawableWidth() const { return m_drawableWidth; }
    int DrawableHeight() const { return m_drawableHeight; }

    void SetContextHandlers(GraphicsContextHandlers handlers) { m_contextHandlers = std::move(handlers); }
    /// Tells the handlers that the context is gone (the page's webglcontextlost).
    void ContextLost();
    /// Tells the handlers that a context is current again; their answer (true without handlers).
    bool ContextRestored();
    /// Replaces the GL context at the start of the next frame (a debug hook: F9, --gl-reset-at).
    void RequestContextReset() { m_contextResetDue = true; }
    /// Replaces it now: the handlers' lost, the context deleted, a new one made current on the
    /// same window, their restored. False (logged) when no new context could be made; the game
    /// then asks to quit, its progress being stored already.
    bool ResetContext();
    std::int64_t ContextResets() const { return m_contextResets; }

    /// Called with true when the window's pause begins and with false when it ends (the app
    /// holds the sound meanwhile).
    void SetPauseHandler(std::function<void(bool paused)> handler) { m_pauseHandler = std::move(handler); }
    /// True while the window is unfocused or minimised (and pauseWhenAway is on).
    bool Paused() const { return m_pauseActive; }

    /// Saves the next presented frame to `path` (F12 picks a name in the screenshot directory).
    void RequestScreenshot(const std::string& path) { m_pendingScreenshot = path; }
    void ToggleFullscreen();

    /// True when a window system looks reachable: $DISPLAY or $WAYLAND_DISPLAY set on Linux
    /// desktops, always elsewhere.
    static bool DisplayAvailable();
    /// The engine key for an SDL keycode (KeyCode::None for keys the engine does not know).
    static KeyCode MapKey(std::int32_t sdlKeycode);
    /// A fresh file name for a screenshot in `directory`: slowshot-YYYYMMDD-HHMMSS[-N].png.
    static std::string NextScreenshotPath(const std::string& directory);

private:
    /// The context of `m_options`' kind on the window, made current with the swap interval set;
    /// false (logged) when any step fails.
    bool MakeContext();
    void UpdateDrawableSize();
    void HandleEvent(const void* event);
    /// Applies a focus or minimise change: starts or ends the pause.
    void UpdatePause();

    GraphicsContextHandlers m_contextHandlers;
    bool m_contextResetDue = false;
    std::int64_t m_contextResets = 0;
    std::function<void(bool)> m_pauseHandler;
    bool m_focused = true, m_minimised = false;
    bool m_pauseActive = false;
    bool m_quitEventSeen = false;

    SdlBackendOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_videoInitialised = false;
    int m_drawableWidth = 0, m_drawableHeight = 0;
    float m_pointScaleX = 1.0f, m_pointScaleY = 1.0f;  // drawable pixels per window point
    std::int64_t m_activeFinger = -1;
    bool m_mouseDown = false;
    std::uint64_t m_lastCounter = 0;
    bool m_presentedOnce = false;
    std::string m_pendingScreenshot;
};

}  // namespace engine
