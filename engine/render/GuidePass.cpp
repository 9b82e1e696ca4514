/*
 * Flattens coloured line segments into a float array, streams it to a buffer and draws it in one
 * GL_LINES call. Create only records the API and arms the pass, and Draw does nothing until then.
 * Destroy and Forget both disarm it, so Create must run again afterwards.
 */
#include "engine/render/GuidePass.h"

#include "engine/render/Shaders.h"

namespace engine {

GuidePass::~GuidePass() {
    Destroy();
}

bool GuidePass::Create(GraphicsApi api) {
    // Also clears m_buildTried, so a build that failed earlier gets another try.
    Destroy();
    m_api = api;
    m_created = true;
    return true;
}

bool GuidePass::Build() {
    m_buildTried = true;
    if (!m_program.Build("guides", m_api, shaders::kLineVertex, shaders::kLineFragment)) return false;
    m_uViewProj = m_program.Uniform("uViewProj");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return true;
}

void GuidePass::Forget() {
    m_program.Forget();
    m_buffer.Forget();
    m_vao = 0;
    m_created = m_buildTried = false;
}

void GuidePass::Destroy() {
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    m_buffer.Destroy();
    m_program.Reset();
    m_vao = 0;
    m_created = m_buildTried = false;
}

void GuidePass::Draw(const std::vector<GuideLine>& lines, const Matrix4x4& viewProj, RenderStats& stats) {
    if (lines.empty() || !m_created) return;
    // m_buildTried keeps a failed build from being repeated every frame.
    if (!m_program.Valid() && (m_buildTried || !Build())) return;
    m_data.clear();
    for (const GuideLine& l : lines) {
        const Color c = l.color;
        m_data.insert(m_data.end(), {l.from.x, l.from.y, l.from.z, c.r, c.g, c.b, c.a});
        m_data.insert(m_data.end(), {l.to.x, l.to.y, l.to.z, c.r, c.g, c.b, c.a});
    }
    m_program.Use();
    ShaderProgram::Set(m_uViewProj, viewProj);
    glBindVertexArray(m_vao);
    m_buffer.Upload(GL_ARRAY_BUFFER, m_data.data(), GLsizeiptr(m_data.size() * sizeof(float)));
    // Position then colour: 7 floats make 28 bytes, with colour starting at byte 12.
    const GLsizei stride = 7 * sizeof(float);
    // Attribute pointers capture the buffer bound at the time of the call, so they are set after
    // Upload.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    // Depth testing stays off and blending on after this returns.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size() * 2));
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.guideLines += int(lines.size());
}

}  // namespace engine
