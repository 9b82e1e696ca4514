/*
 * Holds an offscreen framebuffer for drawing the 3D view at reduced size and stretching it onto
 * the screen. Scale gives the factor for a pixel budget, Ensure builds or keeps a target of the
 * wanted size, and BlitToScreen copies it out once Ensure has returned true.
 */
#include "engine/render/WorldTarget.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

WorldTarget::~WorldTarget() {
    Destroy();
}

// The square root spreads the reduction over both sides: 1920x1080 with a budget of 518400 pixels
// is a quarter, so the factor is 0.5. A budget of 0 or less means no limit.
float WorldTarget::Scale(int width, int height, long budget) {
    const double pixels = double(width) * double(height);
    if (budget <= 0 || pixels <= double(budget)) return 1.0f;
    return float(std::sqrt(double(budget) / pixels));
}

bool WorldTarget::Ensure(int width, int height) {
    if (m_framebuffer && width == m_width && height == m_height) return true;
    // Remembering the failed size avoids rebuilding and logging on each call; a different size is
    // still tried.
    if (width == m_failedWidth && height == m_failedHeight) return false;
    Destroy();
    glGenRenderbuffers(1, &m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(
            "renderer: the {}x{} world target is incomplete (status 0x{:x}); the world is drawn at "
            "the screen's full size",
            width, height, unsigned(status));
        // Destroy leaves the failed size alone; only Forget clears it.
        Destroy();
        m_failedWidth = width;
        m_failedHeight = height;
        return false;
    }
    m_width = width;
    m_height = height;
    Log::Info("renderer: the 3D view is drawn at {}x{} and scaled up to the screen", width, height);
    return true;
}

// Copies colour only, since GL allows linear filtering for no other buffer, and leaves the default
// framebuffer bound.
void WorldTarget::BlitToScreen(int screenW, int screenH) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WorldTarget::Destroy() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
    m_framebuffer = m_color = m_depthStencil = 0;
    m_width = m_height = 0;
}

void WorldTarget::Forget() {
    m_framebuffer = m_color = m_depthStencil = 0;
    m_width = m_height = 0;
    m_failedWidth = m_failedHeight = 0;  // a new context may take that size
}

}  // namespace engine
