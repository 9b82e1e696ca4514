#pragma once
// A GL context without a window system (SDL's offscreen driver over EGL, Mesa's llvmpipe in CI),
// an engine and an attached renderer: build a scene, Tick, read the pixels back.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/GuideKey.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace engine::test {

class RenderTestContext {
public:
    RenderTestContext(GraphicsApi api, int width, int height) : m_width(width), m_height(height) {
        ResetProcessFacades();
        SdlBackendOptions options;
        options.offscreen = true;
        options.gles = api == GraphicsApi::GLES30;
        options.width = width;
        options.height = height;
        m_backend = std::make_unique<SdlBackend>(options);
        if (!m_backend->Init()) {
            m_reason = "no offscreen GL context could be made (SDL offscreen driver over EGL)";
            return;
        }
        m_engine = std::make_unique<Engine>();
        m_renderer = &m_engine->GetModule<Renderer>();
        m_engine->GetModule<GuideKey>();  // F3, as the game has it
        m_attached = m_renderer->Attach(api);
        Renderer* renderer = m_renderer;
        m_backend->SetContextHandlers(
            {[renderer] { renderer->ContextLost(); }, [renderer] { return renderer->ContextRestored(); }});
    }
    ~RenderTestContext() {
        m_engine.reset();  // the renderer's GL objects go while the context is still there
        if (m_backend) m_backend->Shutdown();
        ResetProcessFacades();
    }

    /// Empty when a context exists; otherwise why not (the test skips).
    const std::string& SkipReason() const { return m_reason; }
    bool RendererAttached() const { return m_attached; }
    Engine& GetEngine() { return *m_engine; }
    Renderer& GetRenderer() { return *m_renderer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// Runs `frames` frames of `seconds` each and returns the last one's pixels (rows from the
    /// top); 0 seconds draws the scene again as it stands.
    std::vector<std::uint8_t> Frames(int frames, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) m_engine->Tick(seconds);
        return Screenshot::Capture(m_width, m_height);
    }
    /// Replaces the GL context as a lost GPU would (the renderer forgets its objects and builds
    /// them again on the new context); false when no new context could be made.
    bool ResetContext() { return m_backend->ResetContext(); }

private:
    int m_width, m_height;
    std::unique_ptr<SdlBackend> m_backend;
    std::unique_ptr<Engine> m_engine;
    Renderer* m_renderer = nullptr;
    bool m_attached = false;
    std::string m_reason;
};

}  // namespace engine::test
