/*
 * Cycles uploads through the kRing buffers, pairing each buffer name with the capacity allocated
 * for it. Destroy and Forget zero both, so a later Upload starts with new names and storage.
 */
#include "engine/render/StreamBuffer.h"

#include <algorithm>

namespace engine {

StreamBuffer::~StreamBuffer() {
    Destroy();
}

GLuint StreamBuffer::Upload(GLenum target, const void* data, GLsizeiptr bytes) {
    m_current = (m_current + 1) % kRing;
    GLuint& buffer = m_buffers[m_current];
    if (!buffer) glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    GLsizeiptr& capacity = m_capacity[m_current];
    // A new buffer has capacity 0, so its first non-empty upload allocates: 1000 bytes get 4096,
    // 10000 get 15000.
    if (bytes > capacity) {
        // Grow with headroom so a scene that grows a little does not reallocate every frame.
        capacity = std::max<GLsizeiptr>(bytes + bytes / 2, 4096);
        glBufferData(target, capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, bytes, data);
    return buffer;
}

void StreamBuffer::Forget() {
    for (int i = 0; i < kRing; ++i) {
        m_buffers[i] = 0;
        m_capacity[i] = 0;
    }
}

void StreamBuffer::Destroy() {
    for (int i = 0; i < kRing; ++i) {
        if (m_buffers[i]) glDeleteBuffers(1, &m_buffers[i]);
        m_buffers[i] = 0;
        m_capacity[i] = 0;
    }
}

}  // namespace engine
