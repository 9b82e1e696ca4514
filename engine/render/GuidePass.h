#pragma once
// Draws the frame's guide lines (engine/render Guides) over the scene, one-pixel lines, not
// hidden by geometry so aim lines and trigger volumes read through walls.

#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/render/GraphicsApi.h"
#include "engine/render/Guides.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace engine {

class GuidePass {
public:
    GuidePass() = default;
    ~GuidePass();
    GuidePass(const GuidePass&) = delete;
    GuidePass& operator=(const GuidePass&) = delete;

    /// Guides are a designer's view that most runs never turn on: the program is built by the
    /// first Draw that has lines, not here (a failed build is logged once and draws nothing).
    bool Create(GraphicsApi api);
    void Destroy();
    /// Drops the GL names without deleting them (their context is gone); calls no GL.
    void Forget();
    void Draw(const std::vector<GuideLine>& lines, const Matrix4x4& viewProj, RenderStats& stats);

private:
    bool Build();

    GraphicsApi m_api{};
    bool m_created = false, m_buildTried = false;
    ShaderProgram m_program;
    GLint m_uViewProj = -1;
    GLuint m_vao = 0;
    StreamBuffer m_buffer;
    std::vector<float> m_data;
};

}  // namespace engine
