/*
 * Turns the live particles of the registered renderers into camera-facing quads, with one
 * instanced draw for each system that has something to show. Create needs a current GL context;
 * until it has built the program, Draw returns at once. Draw flattens the particles into m_data
 * and notes each system's slice as a Range, then sorts the slices, uploads the array once and
 * draws slice by slice. Sorting moves only the ranges, never the floats, so their offsets stay
 * right.
 */
#include "engine/render/ParticlePass.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shaders.h"

namespace engine {
namespace {
constexpr int kFloatsPerParticle = 8;  // centre xyz, size, rgba
}

ParticlePass::~ParticlePass() {
    Destroy();
}

bool ParticlePass::Create(GraphicsApi api) {
    if (!m_program.Build("particles", api, shaders::kParticleVertex, shaders::kParticleFragment))
        return false;
    m_uViewProj = m_program.Uniform("uViewProj");
    m_uRight = m_program.Uniform("uCameraRight");
    m_uUp = m_program.Uniform("uCameraUp");
    m_uShape = m_program.Uniform("uShape");
    m_uAdditive = m_program.Uniform("uAdditive");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Divisor 1 advances both attributes once per instance, so the four strip corners of a quad
    // share one particle's data.
    glVertexAttribDivisor(0, 1);
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    return true;
}

void ParticlePass::Forget() {
    m_program.Forget();
    m_buffer.Forget();
    m_vao = 0;
}

void ParticlePass::Destroy() {
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    m_buffer.Destroy();
    m_vao = 0;
}

void ParticlePass::Draw(const RenderWorld& world, const Matrix4x4& viewProj, Vector3 cameraPos,
                        Vector3 cameraRight, Vector3 cameraUp, RenderStats& stats) {
    if (!m_program.Valid()) return;
    m_data.clear();
    m_ranges.clear();
    for (ParticleRenderer* renderer : world.ParticleRenderers()) {
        const ParticleSystem* system = renderer->System();
        if (!system || system->ParticleCount() == 0) continue;
        Range range;
        // Counted in particles, not floats: with 24 floats already stored, the next system starts
        // at 3.
        range.first = int(m_data.size() / kFloatsPerParticle);
        range.shape = int(renderer->GetShape());
        range.additive = renderer->GetBlend() == ParticleRenderer::Blend::Additive;
        // One distance for the whole system, taken at its object; its particles keep their stored
        // order.
        range.depth = Vector3::Distance(renderer->transform().Position(), cameraPos);
        for (const Particle& p : system->Particles()) {
            // The negated test also drops a NaN size. A dropped particle takes no slot, so
            // range.count matches what was stored.
            if (!(p.size > 0.0f) || p.color.a <= 0.0f) continue;
            const Vector3 w = system->WorldPosition(p);
            m_data.insert(m_data.end(), {w.x, w.y, w.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a});
            ++range.count;
        }
        if (range.count > 0) m_ranges.push_back(range);
    }
    if (m_ranges.empty()) return;
    // Alpha systems far to near, then additive ones (order-free).
    std::sort(m_ranges.begin(), m_ranges.end(), [](const Range& a, const Range& b) {
        if (a.additive != b.additive) return !a.additive;
        return a.depth > b.depth;
    });

    m_buffer.Upload(GL_ARRAY_BUFFER, m_data.data(), GLsizeiptr(m_data.size() * sizeof(float)));

    m_program.Use();
    ShaderProgram::Set(m_uViewProj, viewProj);
    ShaderProgram::Set(m_uRight, cameraRight);
    ShaderProgram::Set(m_uUp, cameraUp);
    glBindVertexArray(m_vao);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    const GLsizei stride = kFloatsPerParticle * sizeof(float);
    // Matches neither 0 nor 1, so the first range sets the blend function; as the sort groups the
    // modes, it is set at most twice a frame.
    int lastBlend = -1;
    for (const Range& r : m_ranges) {
        if (int(r.additive) != lastBlend) {
            lastBlend = int(r.additive);
            if (r.additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            } else {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            ShaderProgram::Set(m_uAdditive, int(r.additive));
        }
        ShaderProgram::Set(m_uShape, r.shape);
        // The slice start goes into the attribute pointers because this draw call takes no base
        // instance. For first = 3 it is 3 * 8 * 4 = 96 bytes, with the colour at 112.
        const auto offset = std::size_t(r.first) * kFloatsPerParticle * sizeof(float);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset + 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, r.count);
        ++stats.drawCalls;
        stats.particles += r.count;
    }
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
}

}  // namespace engine
