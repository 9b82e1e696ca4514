/*
 * Opens a window with an OpenGL context through SDL and turns SDL's events into engine input,
 * pause state and frame times. After Init succeeds, a frame starts in BeginFrame, which drains
 * events, waits out a pause, replaces the context if asked and measures time; it ends in Present,
 * which saves a requested screenshot and swaps buffers. Key handling leaves flags for those two
 * steps, so the context is not replaced, nor a picture taken, halfway through the events. The
 * drawable size drives both the layout size in Screen and the scaling of pointer positions.
 */
#include "engine/platform/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/ProcessClock.h"
#include "engine/render/Screenshot.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL 2.26's X11 driver opens a private D-Bus connection (screensaver, input methods); libdbus
// keeps that connection's read buffer after SDL_Quit closes it, and only later SDL versions can
// release it. It is one buffer per process, not ours to free: keep it out of leak reports.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name and drops leaks whose stack matches the
    // pattern; leaks from elsewhere are still reported.
    return "leak:libdbus-1.so\n";
}
#endif

namespace engine {
namespace {

// Longest time a measured frame may report: after a 2 s stall the game advances 0.25 s instead of
// jumping the whole way.
constexpr double kMaxFrameSeconds = 0.25;

#if defined(__linux__) && !defined(__ANDROID__)
// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
#endif

// SDL unloads the GL driver libraries when the context goes. Their internal allocations are
// still referenced from the drivers' own globals at that point, so once unmapped every leak
// checker reports them; and a process that makes a context again (tests) loads them again. Keep
// them loaded until the process ends.
void KeepGlDriversLoaded() {
#if defined(__linux__) && !defined(__ANDROID__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            // The main program is listed with an empty name. Returning 0 continues the walk;
            // another value would end it early.
            if (!name || !*name) return 0;
            for (const char* part :
                 {"_dri.so", "libEGL", "libGLX", "libGL.so", "libglapi", "libLLVM", "libgallium"}) {
                if (std::strstr(name, part)) {
                    // RTLD_NOLOAD finds the library only if it is already mapped, and
                    // RTLD_NODELETE then pins it. The handle is not needed, as the pin does not
                    // depend on it.
                    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            }
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

SdlBackend::SdlBackend(SdlBackendOptions options) : m_options(std::move(options)) {
    // One bad dimension replaces both, so the portrait shape is kept: 50x1280 becomes 720x1280,
    // not 64x1280. Init later divides by these values, so they must not be zero.
    if (m_options.width < 64 || m_options.height < 64) {
        Log::Warning("window: size {}x{} is too small; using 720x1280", m_options.width, m_options.height);
        m_options.width = 720;
        m_options.height = 1280;
    }
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(m_options.offscreenStep > 0.0)) {
        Log::Warning("window: offscreen frame step {} is not positive; using 1/60 s",
                     m_options.offscreenStep);
        m_options.offscreenStep = 1.0 / 60.0;
    }
}

SdlBackend::~SdlBackend() {
    Shutdown();
}

bool SdlBackend::DisplayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Either an X11 or a Wayland session is enough. This looks at the environment alone and does
    // not start SDL.
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The order is fixed by SDL: hints before the video subsystem starts, GL attributes before the
// window is created, and the window before its context. Once video has started, a failure goes
// through Shutdown, which releases whatever exists so far.
bool SdlBackend::Init() {
    if (m_options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // One pointer: touches must not also arrive as mouse clicks, nor clicks as touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("window: SDL video does not start ({})", SDL_GetError());
        return false;
    }
    m_videoInitialised = true;

    // GL attributes are global to SDL, so values set for an earlier window in this process would
    // otherwise carry over.
    SDL_GL_ResetAttributes();
    if (m_options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#if defined(__APPLE__)
        // macOS gives a core profile context of this version only when it is marked forward
        // compatible.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    int width = m_options.width, height = m_options.height;
    SDL_Rect usable;
    if (!m_options.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
        // A portrait window taller than the screen would open half off it.
        const float fit =
            std::min({1.0f, float(usable.h) * 0.92f / float(height), float(usable.w) * 0.92f / float(width)});
        // The fit factor is capped at 1, so the window shrinks but never grows. For 720x1280 on a
        // usable area 1040 high and wide enough, it is 1040 * 0.92 / 1280 = 0.7475, which gives
        // 538x956. Both sides share the factor, so the proportions hold unless the floor of 64
        // applies.
        width = std::max(64, int(float(width) * fit));
        height = std::max(64, int(float(height) * fit));
    }
    // With high DPI allowed, the drawable can have more pixels than the window has points, which
    // is why pointer positions need the point scale.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    m_window =
        SDL_CreateWindow("Slowshot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_window) {
        Log::Error("window: cannot open a {}x{} window ({})", width, height, SDL_GetError());
        Shutdown();
        return false;
    }
    if (!MakeContext()) {
        Shutdown();
        return false;
    }
    // Must follow the context's creation: it pins libraries that are already mapped, and creating
    // the context is what brings the driver in.
    KeepGlDriversLoaded();
    UpdateDrawableSize();
    // The clock starts here, so the time spent opening the window is not charged to the first
    // frame.
    m_lastCounter = SDL_GetPerformanceCounter();
    Log::Info("window: {} driver, {}x{} drawable{}", SDL_GetCurrentVideoDriver(), m_drawableWidth,
              m_drawableHeight, m_options.offscreen ? " (offscreen)" : "");
    return true;
}

// Shared by Init and ResetContext. On failure m_context is null, so neither caller is left holding
// a context it cannot use; the GL attributes set in Init still apply when a replacement is made.
bool SdlBackend::MakeContext() {
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        Log::Error("window: no {} context ({})", m_options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                   SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0) {
        Log::Error("window: the GL context cannot be made current ({})", SDL_GetError());
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
        return false;
    }
    // Offscreen frames have no display to wait for, so vsync is off there whatever the option
    // says. A driver that refuses the interval is logged and tolerated, since drawing works
    // without it.
    const int interval = m_options.vsync && !m_options.offscreen ? 1 : 0;
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        Log::Info("window: the driver keeps its own swap interval ({}); frames are not paced by vsync",
                  SDL_GetError());
    }
    return true;
}

void SdlBackend::ContextLost() {
    if (m_contextHandlers.lost) m_contextHandlers.lost();
}

bool SdlBackend::ContextRestored() {
    // Having no handler counts as success; otherwise the handler's own result decides.
    return !m_contextHandlers.restored || m_contextHandlers.restored();
}

// The flag is cleared first, so one request gives one attempt even if it fails. The lost handler
// runs before the old context is unbound and deleted, while GL calls on it are still possible; the
// restored handler runs once the new context is current.
bool SdlBackend::ResetContext() {
    m_contextResetDue = false;
    if (!m_window || !m_context) return false;
    Log::Info("window: replacing the GL context");
    ContextLost();
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    if (!MakeContext()) {
        Log::Error("window: no new GL context after the reset; the game stops (its progress is stored)");
        // Without a context nothing more can be drawn, so the loop is ended through the same quit
        // path as a closed window.
        Input::QueueQuit();
        return false;
    }
    ++m_contextResets;
    Trace::Emit("gl_context", {{"event", "reset"}, {"resets", m_contextResets}});
    return ContextRestored();
}

// Works out the pause from the focus and minimised flags together and acts when the result
// changes. Minimising a window that then loses focus therefore pauses once, and it resumes when it
// is both focused and no longer minimised.
void SdlBackend::UpdatePause() {
    const bool paused = m_options.pauseWhenAway && m_window && (!m_focused || m_minimised);
    if (paused == m_pauseActive) return;
    m_pauseActive = paused;
    if (paused) {
        Log::Info("window: {}; the game pauses", m_minimised ? "minimised" : "lost the focus");
    } else {
        Log::Info("window: back; the game goes on");
    }
    Trace::Emit("pause", {{"paused", paused}, {"reason", "window"}});
    if (m_pauseHandler) m_pauseHandler(paused);
}

void SdlBackend::UpdateDrawableSize() {
    if (!m_window) return;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    SDL_GetWindowSize(m_window, &ww, &wh);
    if (dw <= 0 || dh <= 0) return;  // minimised: keep the last size
    m_drawableWidth = dw;
    m_drawableHeight = dh;
    // Pixels per window point: a 720x1280 window with a 1440x2560 drawable gives 2, so a click at
    // (100, 200) reaches Input as (200, 400). A zero window size falls back to 1 instead of
    // dividing by it.
    m_pointScaleX = ww > 0 ? float(dw) / float(ww) : 1.0f;
    m_pointScaleY = wh > 0 ? float(dh) / float(wh) : 1.0f;
    Screen::SetSize(dw, dh);
    Screen::SetPointScale(m_pointScaleY);
}

double SdlBackend::BeginFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event);
    if (m_pauseActive) {
        // No frame while the window is away: time stands still until it is back (or a quit).
        while (m_pauseActive && !m_quitEventSeen) {
            // The timed wait lets the process sleep instead of spinning. Handling events in here
            // is what ends the loop, by changing the pause or quit flag.
            if (SDL_WaitEventTimeout(&event, 250)) HandleEvent(&event);
        }
        // Sets the last reading one sixtieth of a second back, so the first frame after a pause
        // reports about 1/60 s, not the time spent away.
        m_lastCounter = SDL_GetPerformanceCounter() - SDL_GetPerformanceFrequency() / 60;
    }
    // Done after the events and before the tick, when no frame is half drawn.
    if (m_contextResetDue) ResetContext();
    // Asked every frame: after a fullscreen switch some window systems report the new drawable
    // only a few frames later and send no resize for it, so an event alone can leave the game
    // laying out for one size while drawing into another.
    UpdateDrawableSize();
    // Offscreen frames report a fixed step however long they really took, but still pass through
    // the event and pause handling above.
    if (m_options.offscreen) return m_options.offscreenStep;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    double dt = double(now - m_lastCounter) / double(SDL_GetPerformanceFrequency());
    m_lastCounter = now;
    // Two equal counter readings would give a zero step, so a nominal frame is used instead.
    if (!(dt > 0.0)) dt = 1.0 / 60.0;
    return std::min(dt, kMaxFrameSeconds);
}

// `raw` must point to an SDL_Event. Both the normal poll and the wait during a pause come through
// here, so focus and size stay current while the game stands still.
void SdlBackend::HandleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
        case SDL_QUIT:
            // Kept apart from Input's quit state because the pause loop in BeginFrame watches this
            // flag to know when to stop waiting.
            m_quitEventSeen = true;
            Input::QueueQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateDrawableSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    m_quitEventSeen = true;
                    Input::QueueQuit();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m_focused = false;
                    UpdatePause();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m_focused = true;
                    UpdatePause();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    m_minimised = true;
                    UpdatePause();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    m_minimised = false;
                    UpdatePause();
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:  // a phone's app switcher or home screen
            // Shares the flag of a minimised desktop window, so going to the background pauses by
            // the same rule.
            m_minimised = true;
            UpdatePause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m_minimised = false;
            UpdatePause();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse and touch exclude each other: a click is ignored while a finger is down, and a
            // finger is ignored while the button is held. Input thus sees one pointer with
            // matching downs and ups.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                m_activeFinger < 0) {
                m_mouseDown = true;
                Input::QueuePointerDown(float(e.button.x) * m_pointScaleX, float(e.button.y) * m_pointScaleY);
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves are passed on with or without the button held.
            if (e.motion.which != SDL_TOUCH_MOUSEID && m_activeFinger < 0) {
                Input::QueuePointerMove(float(e.motion.x) * m_pointScaleX, float(e.motion.y) * m_pointScaleY);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was accepted, so a press ignored during a touch
            // leaves no stray pointer-up.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_mouseDown) {
                m_mouseDown = false;
                Input::QueuePointerUp(float(e.button.x) * m_pointScaleX, float(e.button.y) * m_pointScaleY);
            }
            break;
        case SDL_FINGERDOWN:
            // The first finger down is the pointer until it lifts; others are ignored.
            if (m_activeFinger < 0 && !m_mouseDown) {
                m_activeFinger = std::int64_t(e.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window, so they scale by the
                // drawable size and not by the point scale: 0.5 across a 1080 pixel drawable is
                // 540.
                Input::QueuePointerDown(e.tfinger.x * float(m_drawableWidth),
                                        e.tfinger.y * float(m_drawableHeight));
            }
            break;
        case SDL_FINGERMOTION:
            if (std::int64_t(e.tfinger.fingerId) == m_activeFinger) {
                Input::QueuePointerMove(e.tfinger.x * float(m_drawableWidth),
                                        e.tfinger.y * float(m_drawableHeight));
            }
            break;
        case SDL_FINGERUP:
            if (std::int64_t(e.tfinger.fingerId) == m_activeFinger) {
                // -1 marks no finger, which lets the next finger or mouse press become the
                // pointer.
                m_activeFinger = -1;
                Input::QueuePointerUp(e.tfinger.x * float(m_drawableWidth),
                                      e.tfinger.y * float(m_drawableHeight));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key queues a single key-down.
            if (e.key.repeat) break;
            const KeyCode key = MapKey(e.key.keysym.sym);
            if (e.type == SDL_KEYDOWN) {
                // These keys act here and are still queued for Input below, so the game sees them
                // too. F12 merely picks the file name and F9 sets a flag; Present and BeginFrame
                // do the work.
                if (key == KeyCode::F11) ToggleFullscreen();
                if (key == KeyCode::F12) m_pendingScreenshot = NextScreenshotPath(m_options.screenshotDir);
                if (key == KeyCode::F9) m_contextResetDue = true;
            }
            if (key == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN) {
                Input::QueueKeyDown(key);
            } else {
                Input::QueueKeyUp(key);
            }
            break;
        }
        default:
            break;
    }
}

void SdlBackend::Present() {
    if (!m_window) return;
    if (!m_pendingScreenshot.empty()) {
        // Saved before the swap, because the back buffer's content is undefined afterwards.
        Screenshot::Save(m_pendingScreenshot, m_drawableWidth, m_drawableHeight);
        m_pendingScreenshot.clear();
    }
    SDL_GL_SwapWindow(m_window);
    if (!m_presentedOnce) {
        // The frame just shown has already taken its input (a tap on it counted): how long a
        // player waits from launching to a game that answers.
        m_presentedOnce = true;
        const double seconds = SecondsSinceProcessStart();
        Log::Info("start-up: the first frame is shown and takes input {:.0f} ms after the process started",
                  seconds * 1000.0);
        Trace::Emit("startup", {{"first_frame_seconds", seconds}});
    }
}

bool SdlBackend::QuitRequested() const {
    // Reads Input, not m_quitEventSeen, so a quit queued without a window event, as after a failed
    // context reset, ends the loop as well.
    return Input::QuitRequested();
}

bool SdlBackend::HasDisplay() const {
    return m_window && !m_options.offscreen;
}

void SdlBackend::ToggleFullscreen() {
    if (!m_window || m_options.offscreen) return;
    // The state comes from the window itself, not from a remembered toggle. The desktop fullscreen
    // mask contains the plain fullscreen bit, so either mode counts as full.
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warning("window: fullscreen cannot be {} ({})", full ? "left" : "entered", SDL_GetError());
    }
    UpdateDrawableSize();
}

// Releases in reverse order of creation and clears each member, so it can run after a partial Init
// and again from the destructor.
void SdlBackend::Shutdown() {
    if (m_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoInitialised = false;
        // SDL_Quit would also end subsystems started elsewhere, so it is called when none is left
        // running.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

// Builds a name from the local time and does not create the file. The time is read once, so
// clashes keep the same stamp and add a number: a second shot within the same second ends in -2,
// the next in -3, up to -999.
std::string SdlBackend::NextScreenshotPath(const std::string& directory) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path dir =
        directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory);
    std::filesystem::path path = dir / (std::string("slowshot-") + stamp + ".png");
    std::error_code ec;
    // The error_code form does not throw; if the check fails it returns false and the current name
    // is used.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) {
        path = dir / (std::string("slowshot-") + stamp + "-" + std::to_string(n) + ".png");
    }
    return path.string();
}

// The ranges rely on letters, digits and function keys being consecutive in both SDL's codes and
// KeyCode: SDLK_d lies 3 after SDLK_a, so it maps to KeyCode::A + 3. Reordering those KeyCode
// entries would break this mapping.
KeyCode SdlBackend::MapKey(std::int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) return KeyCode(int(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // Android's back button acts as Escape
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            // HandleEvent takes None as a key the engine does not know and queues nothing.
            return KeyCode::None;
    }
}

}  // namespace engine
