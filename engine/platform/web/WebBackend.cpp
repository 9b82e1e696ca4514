#include "engine/platform/web/WebBackend.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/BackNavigation.h"
#include "engine/input/Input.h"
#include "engine/platform/web/PersistentFiles.h"

namespace engine {
namespace {

constexpr double kNominalFrame = 1.0 / 60.0;
constexpr const char* kCanvas = "#canvas";

SdlBackendOptions PageWindow() {
    SdlBackendOptions o;
    o.gles = true;  // WebGL 2
    // The page's stylesheet gives the canvas its size; SDL follows it (and the pixel ratio).
    o.vsync = true;
    // The page pauses on its own events (hidden, left, frozen); a canvas that loses the focus
    // goes on, as a page does.
    o.pauseWhenAway = false;
    return o;
}

const char* ReasonName(WebBackend::PauseReason reason) {
    switch (reason) {
        case WebBackend::kHidden:
            return "hidden";
        case WebBackend::kLeft:
            return "left";
        case WebBackend::kFrozen:
            return "frozen";
        case WebBackend::kContextLost:
            return "context lost";
        case WebBackend::kUpright:
            return "held sideways (turn it upright)";
    }
    return "?";
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebBackend*>(user)->SetPaused(WebBackend::kHidden, event->hidden != 0);
    return EM_FALSE;
}

// True: the event's default (a loss for good) is prevented, so the browser may restore it.
EM_BOOL OnContextLostEvent(int, const void*, void* user) {
    static_cast<WebBackend*>(user)->OnContextLost();
    return EM_TRUE;
}

EM_BOOL OnContextRestoredEvent(int, const void*, void* user) {
    static_cast<WebBackend*>(user)->OnContextRestored();
    return EM_TRUE;
}

// clang-format off
// Browsers keep a page's sound off until a touch; SDL resumes it then. Paused, it is held.
EM_JS(void, slowshot_audio_suspend, (int suspend), {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (suspend)
        ctx.suspend();
    else
        ctx.resume().catch(function() {});
});

// Whether the game is paused, for the page (web/pre.js resumes the sound on a touch only while
// it plays).
EM_JS(void, slowshot_page_paused, (int paused), {
    Module['gamePaused'] = !!paused;
});

// The short line the page shows while the picture is gone ("" hides it).
EM_JS(void, slowshot_pause_line, (const char* text), {
    if (Module['showPauseLine']) Module['showPauseLine'](UTF8ToString(text));
});

// pagehide and pageshow (the back-forward cache), freeze and resume (a browser that stops a
// background page): reported to slowshot_page_lifecycle with the backend's address.
EM_JS(void, slowshot_watch_page_lifecycle, (void* self), {
    var report = function(reason, on) { Module['_slowshot_page_lifecycle'](self, reason, on ? 1 : 0); };
    window.addEventListener('pagehide', function() { report(2, true); });
    window.addEventListener('pageshow', function() { report(2, false); });
    document.addEventListener('freeze', function() { report(4, true); });
    document.addEventListener('resume', function() { report(4, false); });
});

// A restored WebGL context starts without the extensions emscripten enabled on the lost one.
EM_JS(void, slowshot_reenable_webgl_extensions, (), {
    var context = GL.currentContext;
    if (!context) return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
});

// The page measures how long it took to get here (the first frame that answers input).
EM_JS(void, slowshot_first_frame, (), {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// Frames run and the game's unscaled clock, for the page and its tests to read.
EM_JS(void, slowshot_frame_done, (double frames, double clock), {
    Module['gameFrames'] = frames;
    Module['gameClock'] = clock;
});

// The page's device script measures the safe-area insets (CSS pixels) and the pixel ratio; read
// once a frame, as the canvas size is. No script, or no value: zero insets at the canvas's ratio.
EM_JS(void, slowshot_page_metrics, (float* out), {
    var m = (Module['deviceMetrics'] && Module['deviceMetrics']()) || {};
    var values = [ m.left, m.top, m.right, m.bottom, m.pixelRatio || window.devicePixelRatio || 1 ];
    for (var i = 0; i < 5; ++i) HEAPF32[(out >> 2) + i] = Number(values[i]) || 0;
});

// How many layers Back would close, for the page's history entries.
EM_JS(void, slowshot_back_layers, (int layers), {
    if (Module['onBackLayers']) Module['onBackLayers'](layers);
});
// clang-format on

WebBackend* g_current = nullptr;

}  // namespace

WebBackend* WebBackend::Current() {
    return g_current;
}

WebBackend::WebBackend() : m_window(PageWindow()) {}

WebBackend::~WebBackend() {
    Shutdown();
}

bool WebBackend::Init() {
    if (!m_window.Init()) return false;
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, OnContextLostEvent);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, OnContextRestoredEvent);
    slowshot_watch_page_lifecycle(this);
    EmscriptenVisibilityChangeEvent state{};
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden)
        m_pauseReasons |= kHidden;
    slowshot_page_paused(Paused() ? 1 : 0);
    g_current = this;
    return true;
}

namespace {

// The page's clock to the whole microsecond: what the game sees is what a link can carry.
double WholeMicroseconds(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

}  // namespace

void WebBackend::PinCanvasSize(int width, int height) {
    m_pinnedWidth = width;
    m_pinnedHeight = height;
}

double WebBackend::BeginFrame() {
    if (m_ignoreLiveInput) SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    if (m_pinnedWidth > 0) {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        if (w != m_pinnedWidth || h != m_pinnedHeight)
            emscripten_set_canvas_element_size(kCanvas, m_pinnedWidth, m_pinnedHeight);
    }
    if (m_resumed) {
        // A finger put down while the game could not be seen (the picture lost, the page away)
        // aimed at nothing: it must not start a level or fire once the game goes on. Lifts stay,
        // so a finger held from before the pause still ends.
        SDL_FlushEvent(SDL_FINGERDOWN);
        SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
    }
    const double dt = m_window.BeginFrame();
    // SDL reckons the drawable from the canvas's CSS box and the pixel ratio; pinned, the canvas
    // holds the recorded pixels whatever that box is.
    if (m_pinnedWidth > 0) Screen::SetSize(m_pinnedWidth, m_pinnedHeight);
    float metrics[5] = {};
    slowshot_page_metrics(metrics);
    if (metrics[4] > 0.0f) Screen::SetPointScale(metrics[4]);
    const float ratio = Screen::PointScale();
    Screen::SetSafeInsets({metrics[0] * ratio, metrics[1] * ratio, metrics[2] * ratio, metrics[3] * ratio});
    if (!m_resumed) return WholeMicroseconds(dt);
    m_resumed = false;
    return WholeMicroseconds(kNominalFrame);
}

void WebBackend::Present() {
    m_window.Present();
}

bool WebBackend::QuitRequested() const {
    if (Input::QuitRequested() && !m_quitLogged) {
        m_quitLogged = true;
        Log::Info("page: a quit was asked for; a page stays open, so the game stays on screen");
    }
    return false;
}

void WebBackend::Shutdown() {
    if (m_running) {
        emscripten_cancel_main_loop();
        m_running = false;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    if (g_current == this) g_current = nullptr;
    m_window.Shutdown();
}

void WebBackend::RunFrames(std::function<bool()> frame, std::function<void()> ended) {
    m_frame = std::move(frame);
    m_ended = std::move(ended);
    m_running = true;
    // 0 frames a second: the browser's animation frame paces the loop. Not simulating an
    // endless loop lets the caller return; what the frames use lives on the heap.
    emscripten_set_main_loop_arg(&WebBackend::Frame, this, 0, EM_FALSE);
    if (Paused()) emscripten_pause_main_loop();
}

void WebBackend::Frame(void* raw) {
    auto* self = static_cast<WebBackend*>(raw);
    const bool goOn = self->m_frame();
    slowshot_frame_done(double(Time::FrameCount()), Time::UnscaledNow());
    if (const int layers = BackNavigation::OpenLayers(); layers != self->m_reportedBackLayers) {
        self->m_reportedBackLayers = layers;
        slowshot_back_layers(layers);
    }
    if (!self->m_framesShown) {
        self->m_framesShown = true;
        slowshot_first_frame();
    }
    if (goOn) return;
    emscripten_cancel_main_loop();
    self->m_running = false;
    // Moved out first: the handler may end the session that owns this backend.
    auto ended = std::move(self->m_ended);
    if (ended) ended();
}

void WebBackend::SetPaused(PauseReason reason, bool on) {
    const unsigned before = m_pauseReasons;
    m_pauseReasons = on ? (before | reason) : (before & ~unsigned(reason));
    if (m_pauseReasons == before) return;
    Log::Info("page: {} {}", ReasonName(reason), on ? "(the game pauses)" : "no more");
    Trace::Emit("pause", {{"paused", Paused()}, {"reason", ReasonName(reason)}});
    // Away from the page: what is stored goes to IndexedDB now.
    const unsigned away = kHidden | kLeft | kFrozen;
    if ((m_pauseReasons & away) && !(before & away)) PersistentFiles::SyncNow();
    slowshot_page_paused(Paused() ? 1 : 0);
    if (Paused() == (before != 0)) return;
    // Paused for any reason, the sound is held with the game.
    slowshot_audio_suspend(Paused() ? 1 : 0);
    if (Paused()) {
        if (m_running) emscripten_pause_main_loop();
    } else {
        Log::Info("page: the game goes on");
        m_resumed = true;
        if (m_running) emscripten_resume_main_loop();
    }
}

void WebBackend::OnContextLost() {
    Log::Warning("page: the WebGL context was lost; the game pauses until the browser restores it");
    m_window.ContextLost();
    slowshot_pause_line("Restoring the graphics…");
    SetPaused(kContextLost, true);
}

void WebBackend::OnContextRestored() {
    Log::Info("page: the WebGL context is back; rebuilding what the GPU held");
    slowshot_reenable_webgl_extensions();
    if (!m_window.ContextRestored()) {
        // Logged by the renderer; the game goes on without a picture rather than not at all.
        slowshot_pause_line("The graphics could not be restored: reload the page to see the game again.");
    } else {
        slowshot_pause_line("");
    }
    SetPaused(kContextLost, false);
}

}  // namespace engine

// The page's lifecycle events (slowshot_watch_page_lifecycle), back in C++.
extern "C" EMSCRIPTEN_KEEPALIVE void slowshot_page_lifecycle(void* self, int reason, int on) {
    auto* backend = static_cast<engine::WebBackend*>(self);
    if (reason == engine::WebBackend::kLeft || reason == engine::WebBackend::kFrozen)
        backend->SetPaused(engine::WebBackend::PauseReason(reason), on != 0);
}

// What the page's device script calls (exported to JavaScript as Module._slowshot_page_*).
extern "C" {

/// The browser's Back: the Escape key, which closes the top layer.
EMSCRIPTEN_KEEPALIVE void slowshot_page_back() {
    // Back is the player's key too: while a shared replay plays its own input, it reaches nothing.
    if (engine::WebBackend* backend = engine::WebBackend::Current(); backend && backend->IgnoresLiveInput())
        return;
    engine::InputEvent press;
    press.type = engine::InputEventType::KeyPress;
    press.key = engine::KeyCode::Escape;
    engine::Input::Queue(press);
}

/// 1 while the page asks for the phone to be turned upright, 0 once it is. Returns 1 when a
/// running game took it, 0 before there is one (the page tries again).
EMSCRIPTEN_KEEPALIVE int slowshot_page_upright(int needed) {
    engine::WebBackend* backend = engine::WebBackend::Current();
    if (!backend) return 0;
    backend->SetUprightNeeded(needed != 0);
    return 1;
}

}  // extern "C"
