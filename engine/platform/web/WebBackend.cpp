#include "engine/platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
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

}  // namespace

WebBackend::WebBackend() : m_window(PageWindow()) {}

WebBackend::~WebBackend() {
    Shutdown();
}

bool WebBackend::Init() {
    if (!m_window.Init()) return false;
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    EmscriptenVisibilityChangeEvent state{};
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) m_hidden = state.hidden != 0;
    return true;
}

double WebBackend::BeginFrame() {
    const double dt = m_window.BeginFrame();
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
    m_window.Shutdown();
}

void WebBackend::RunFrames(std::function<bool()> frame, std::function<void()> ended) {
    m_frame = std::move(frame);
    m_ended = std::move(ended);
    m_running = true;
    // 0 frames a second: the browser's animation frame paces the loop. Not simulating an
    // endless loop lets the caller return; what the frames use lives on the heap.
    emscripten_set_main_loop_arg(&WebBackend::Frame, this, 0, EM_FALSE);
    if (m_hidden) emscripten_pause_main_loop();
}

void WebBackend::Frame(void* raw) {
    auto* self = static_cast<WebBackend*>(raw);
    const bool goOn = self->m_frame();
    slowshot_frame_done(double(Time::FrameCount()), Time::UnscaledNow());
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
    m_hidden = hidden;
    if (hidden) {
        Log::Info("page: hidden; the game pauses");
        if (m_running) emscripten_pause_main_loop();
        slowshot_audio_suspend(1);
        PersistentFiles::SyncNow();
    } else {
        Log::Info("page: shown again; the game goes on");
        m_resumed = true;
        slowshot_audio_suspend(0);
        if (m_running) emscripten_resume_main_loop();
    }
}

}  // namespace engine
