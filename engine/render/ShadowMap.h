#pragma once
// The directional light's depth map: a square depth texture and the light's view-projection,
// fitted each frame around the part of the camera's view that gets shadows and snapped to whole
// texels so shadow edges do not crawl as the camera moves. Needs the GL context current.

#include <epoxy/gl.h>

#include "engine/core/Math.h"

namespace engine {

class Camera;

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// (Re)creates the texture at `size` texels square; false (logged) when the framebuffer is
    /// incomplete.
    bool Create(int size);
    void Destroy();
    /// Drops the names without deleting them (their context is gone); calls no GL. The next
    /// Create makes the map again.
    void Forget();
    bool Valid() const { return m_framebuffer != 0; }
    int Size() const { return m_size; }

    /// Fits the light's projection around the first `distance` units of `camera`'s view, for a
    /// light travelling along `lightDirection`.
    void Fit(const Camera& camera, Quaternion lightRotation, float distance);
    /// World to light clip space (depth -1..1).
    const Matrix4x4& ViewProjection() const { return m_viewProj; }
    /// World units one texel of the map covers after the last Fit.
    float TexelWorldSize() const { return m_texelWorld; }

    /// Binds the framebuffer and viewport and clears depth.
    void BeginPass() const;
    GLuint Texture() const { return m_texture; }

private:
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    int m_size = 0;
    Matrix4x4 m_viewProj;
    float m_texelWorld = 0;
};

}  // namespace engine
