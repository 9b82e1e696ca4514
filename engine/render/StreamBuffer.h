#pragma once
// Per-frame vertex data (instances, particles, interface quads) without reallocating GPU storage
// every frame: a ring of buffers that each keep their size and are rewritten in place, the
// oldest first, so a frame never writes into storage the previous frame may still be drawing
// from. Re-specifying storage each frame (orphaning) makes software drivers allocate and fault
// in fresh pages every frame. Needs the GL context current.

#include <epoxy/gl.h>

namespace engine {

class StreamBuffer {
public:
    static constexpr int kRing = 3;

    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    /// Moves to the next buffer of the ring, makes it hold `bytes` of `data` and leaves it bound
    /// to `target`. Returns the buffer.
    GLuint Upload(GLenum target, const void* data, GLsizeiptr bytes);
    /// The buffer the last Upload wrote.
    GLuint Current() const { return m_buffers[m_current]; }
    void Destroy();
    /// Drops the buffers' names without deleting them (their context is gone); calls no GL.
    void Forget();

private:
    GLuint m_buffers[kRing] = {0, 0, 0};
    GLsizeiptr m_capacity[kRing] = {0, 0, 0};
    int m_current = 0;
};

}  // namespace engine
