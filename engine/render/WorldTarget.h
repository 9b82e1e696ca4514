#pragma once
// Where the 3D view is drawn when the screen has more pixels than the world's pixel budget: an
// offscreen colour and depth-stencil framebuffer at a reduced size, scaled up onto the screen
// with filtering before the interface is drawn over it at the screen's own resolution. Fill rate
// is what a phone's high pixel ratio costs; text and buttons stay sharp. Needs the GL context
// current for every call but Forget.

#include <epoxy/gl.h>

namespace engine {

class WorldTarget {
public:
    WorldTarget() = default;
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    /// The factor the world is drawn at on a `width` x `height` screen under `budget` pixels
    /// (1 when the screen fits the budget or the budget is 0, which means none).
    static float Scale(int width, int height, long budget);

    /// Makes the storage `width` x `height` pixels (again only when the size changed). False when
    /// the framebuffer is incomplete (logged, and that size not tried again); the caller then
    /// draws straight to the screen.
    bool Ensure(int width, int height);
    void Destroy();
    /// Drops the names without deleting them (their context is gone); calls no GL.
    void Forget();

    GLuint Framebuffer() const { return m_framebuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Scales the colour onto the default framebuffer's `screenW` x `screenH` pixels, filtered,
    /// and leaves the default framebuffer bound. The scissor test must be off.
    void BlitToScreen(int screenW, int screenH) const;

private:
    GLuint m_framebuffer = 0, m_color = 0, m_depthStencil = 0;
    int m_width = 0, m_height = 0;
    int m_failedWidth = 0, m_failedHeight = 0;  // a size the driver refused: not tried every frame
};

}  // namespace engine
