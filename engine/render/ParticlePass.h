#pragma once
// Draws every registered ParticleRenderer as camera-facing quads: alpha-blended systems back to
// front first, then additive ones. One stream buffer for all particles of the frame; reused
// storage, so no allocation once the largest frame has been seen.

#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/render/GraphicsApi.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace engine {

class RenderWorld;

class ParticlePass {
public:
    ParticlePass() = default;
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    bool Create(GraphicsApi api);
    void Destroy();
    /// Drops the GL names without deleting them (their context is gone); calls no GL.
    void Forget();
    /// Expects the scene's depth buffer bound; leaves depth writes off and blending on.
    void Draw(const RenderWorld& world, const Matrix4x4& viewProj, Vector3 cameraPos, Vector3 cameraRight,
              Vector3 cameraUp, RenderStats& stats);

private:
    struct Range {
        int first = 0;
        int count = 0;
        int shape = 0;
        bool additive = false;
        float depth = 0;
    };
    ShaderProgram m_program;
    GLint m_uViewProj = -1, m_uRight = -1, m_uUp = -1, m_uShape = -1, m_uAdditive = -1;
    GLuint m_vao = 0;
    StreamBuffer m_buffer;
    std::vector<float> m_data;
    std::vector<Range> m_ranges;
};

}  // namespace engine
