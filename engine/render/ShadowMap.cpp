/*
 * Owns a depth texture with its framebuffer and computes the orthographic matrix the light draws
 * with. Create comes first, because Fit derives its texel size from the stored map size and
 * BeginPass binds the framebuffer. For each shadow pass, Fit sets the matrix and BeginPass
 * prepares the target. BeginPass leaves its framebuffer and viewport set, so later drawing has to
 * bind its own.
 */
#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

ShadowMap::~ShadowMap() {
    Destroy();
}

bool ShadowMap::Create(int size) {
    Destroy();
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing the reference with the stored depth, as
    // sampler2DShadow requires; with linear filtering the results can be blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing to and reading from colour are both turned off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: the {}x{} shadow map framebuffer is incomplete (status 0x{:x}); no shadows",
                   size, size, unsigned(status));
        Destroy();
        return false;
    }
    m_size = size;
    return true;
}

void ShadowMap::Destroy() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture) glDeleteTextures(1, &m_texture);
    m_framebuffer = 0;
    m_texture = 0;
    m_size = 0;
}

void ShadowMap::Forget() {
    m_framebuffer = 0;
    m_texture = 0;
    m_size = 0;
}

void ShadowMap::Fit(const Camera& camera, Quaternion lightRotation, float distance) {
    // A sphere around the shadowed slice of the view: its size depends only on the field of view,
    // aspect and distance, so it does not breathe as the camera turns.
    const float nearZ = camera.NearClip();
    // Keeps the slice at least 0.1 deep: near 0.3 and distance 0.2 give a far of 0.4.
    const float farZ = std::max(nearZ + 0.1f, std::min(distance, camera.FarClip()));
    const float tanY = std::tan(camera.FieldOfView() * 0.5f * Mathf::kDeg2Rad);
    const float tanX = tanY * camera.Aspect();
    const Transform& t = camera.transform();
    const Quaternion camRot = t.Rotation();
    const Vector3 camPos = t.Position();
    Vector3 corners[8];
    int i = 0;
    for (float z : {nearZ, farZ}) {
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f})
                corners[i++] = camPos + camRot * Vector3(sx * tanX * z, sy * tanY * z, z);
        }
    }
    Vector3 center;
    for (const Vector3& c : corners) center += c;
    center = center / 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, center));
    // Rounding up to sixteenths hides float noise that would change the texel size between frames:
    // 10.01 becomes 10.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    const Quaternion inverse = Quaternion::Inverse(lightRotation);
    const Matrix4x4 view = Matrix4x4::TRS(Vector3::Zero(), inverse, Vector3::One());
    Vector3 c = inverse * center;
    // A radius of 16 on a 2048 map gives 32 / 2048 = 0.015625 units. The max avoids dividing by
    // zero before Create.
    const float texel = 2.0f * radius / float(std::max(m_size, 1));
    m_texelWorld = texel;
    // Snapping happens in light space, where the map's axes lie: with a texel of 0.5, 3.3 becomes
    // 3.0.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Casters up to 100 units towards the light from the slice still throw shadows into it.
    const Matrix4x4 proj = Matrix4x4::Orthographic(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                                   c.z - radius - 100.0f, c.z + radius);
    // The view only rotates; the slice's position enters through the projection's bounds.
    m_viewProj = proj * view;
}

void ShadowMap::BeginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_size, m_size);
    // glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
    // depths.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine
