#include "engine/platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/BackNavigation.h"
#include "engine/input/Input.h"
#include "engine/platform/web/PersistentFiles.h"

namespace engine {
namespace {

constexpr double kNominalFrame = 1.0 / 60.0;

SdlBackendOptions PageWindow() {
    SdlBackendOptions o;
    o.gles = true;  // WebGL 2
    // The page's stylesheet gives the canvas its size; SDL follows it (and the pixel ratio).
    o.vsync = true;
    return o;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebBackend*>(user)->SetHidden(event->hidden != 0);
    return EM_FALSE;
}

// Browsers keep a page's sound off until a touch; SDL resumes it then. Hidden, it is paused.
EM_JS(void, slowshot_audio_suspend, (int suspend), {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (suspend)
        ctx.suspend();
    else
        ctx.resume();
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
    EmscriptenVisibilityChangeEvent state{};
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) m_hidden = state.hidden != 0;
    g_current = this;
    return true;
}

double WebBackend::BeginFrame() {
    const double dt = m_window.BeginFrame();
    float metrics[5] = {};
    slowshot_page_metrics(metrics);
    if (metrics[4] > 0.0f) Screen::SetPointScale(metrics[4]);
    const float ratio = Screen::PointScale();
    Screen::SetSafeInsets({metrics[0] * ratio, metrics[1] * ratio, metrics[2] * ratio, metrics[3] * ratio});
    if (!m_resumed) return dt;
    m_resumed = false;
    return kNominalFrame;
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

void WebBackend::SetHidden(bool hidden) {
    if (hidden == m_hidden) return;
    const bool wasPaused = Paused();
    m_hidden = hidden;
    if (hidden) {
        Log::Info("page: hidden; the game pauses");
        PersistentFiles::SyncNow();
    } else {
        Log::Info("page: shown again; the game goes on");
    }
    ApplyPause(wasPaused);
}

void WebBackend::SetUprightNeeded(bool needed) {
    if (needed == m_uprightNeeded) return;
    const bool wasPaused = Paused();
    m_uprightNeeded = needed;
    if (needed)
        Log::Info("page: the phone is held sideways; the game pauses until it is upright");
    else
        Log::Info("page: the phone is upright again; the game goes on");
    ApplyPause(wasPaused);
}

void WebBackend::ApplyPause(bool wasPaused) {
    const bool paused = Paused();
    if (paused == wasPaused) return;
    if (paused) {
        if (m_running) emscripten_pause_main_loop();
        slowshot_audio_suspend(1);
    } else {
        // The first frame back covers one nominal frame, not the time away.
        m_resumed = true;
        slowshot_audio_suspend(0);
        if (m_running) emscripten_resume_main_loop();
    }
}

}  // namespace engine

// What the page's device script calls (exported to JavaScript as Module._slowshot_page_*).
extern "C" {

/// The browser's Back: the Escape key, which closes the top layer.
EMSCRIPTEN_KEEPALIVE void slowshot_page_back() {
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
