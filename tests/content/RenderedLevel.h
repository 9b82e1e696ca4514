#pragma once
// A content level drawn offscreen (SDL's offscreen driver over EGL, Mesa's llvmpipe in CI): the
// shipped level scene in a GL context, stepped with input like the platform loop, read back as
// pixels. Tests skip when no context can be made.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {

class RenderedLevel {
public:
    RenderedLevel(int level, int width = 720, int height = 1280) : m_width(width), m_height(height) {
        // The world first: it resets the process's facades, and the backend then sets the screen.
        m_level = std::make_unique<ContentWorld>(level);
        engine::SdlBackendOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        m_backend = std::make_unique<engine::SdlBackend>(options);
        if (!m_backend->Init()) {
            m_reason = "no offscreen GL context could be made (SDL offscreen driver over EGL)";
            return;
        }
        m_renderer = &m_level->Engine().GetModule<engine::Renderer>();
        if (!m_renderer->Attach(m_backend->Api())) m_reason = "the renderer did not attach";
    }
    ~RenderedLevel() {
        m_level.reset();  // the renderer's GL objects go while the context is still there
        if (m_backend) m_backend->Shutdown();
    }
    const std::string& SkipReason() const { return m_reason; }
    ContentWorld& Level() { return *m_level; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// Frames of 1/60 s with queued input applied first.
    void Frames(int n) { m_level->Frames(n); }
    std::vector<std::uint8_t> Capture() {
        m_renderer->Finish();
        return engine::Screenshot::Capture(m_width, m_height);
    }
    /// Saves the last frame under $SLOWSHOT_SHOTS (when set) as `name`.png, for people to look at.
    void Keep(const std::string& name) {
        const char* dir = std::getenv("SLOWSHOT_SHOTS");
        if (!dir || !*dir) return;
        engine::Screenshot::WritePng(std::string(dir) + "/" + name + ".png", m_width, m_height, Capture());
    }

private:
    int m_width, m_height;
    std::unique_ptr<engine::SdlBackend> m_backend;
    std::unique_ptr<ContentWorld> m_level;
    engine::Renderer* m_renderer = nullptr;
    std::string m_reason;
};

}  // namespace ContentTest
