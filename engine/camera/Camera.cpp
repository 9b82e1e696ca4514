/*
 * Turns camera settings into projection and view matrices and maps points between world space and
 * screen pixels. The setters keep the old value when they refuse a new one, so the mapping code
 * can use the field of view and clip planes without checking them again. Aspect, ViewDirection and
 * WorldToScreenPoint take the viewport from PixelRect, so a camera without its own rectangle
 * follows the current screen size. ScreenPointToRay and ScreenToWorldPoint both scale the vector
 * from ViewDirection, and WorldToScreenPoint does the same arithmetic in reverse.
 */
#include "engine/camera/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace engine {

Camera* Camera::Main() {
    if (!Engine::HasCurrent()) return nullptr;
    std::vector<Camera*> cameras = Engine::Current().FindObjectsOfType<Camera>();
    for (Camera* c : cameras) {
        if (c->CompareTag("MainCamera")) return c;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees) || degrees <= 0.0f || degrees >= 180.0f) {
        Log::Error("Camera '{}': field of view {} refused; it stays {}", Name(), degrees, m_fov);
        return;
    }
    m_fov = degrees;
}

void Camera::SetClipPlanes(float nearClip, float farClip) {
    if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip <= 0.0f || farClip <= nearClip) {
        Log::Error("Camera '{}': clip planes {}..{} refused; they stay {}..{}", Name(), nearClip, farClip,
                   m_near, m_far);
        return;
    }
    m_near = nearClip;
    m_far = farClip;
}

Camera::Viewport Camera::PixelRect() const {
    if (m_hasRect) return m_rect;
    return {0.0f, 0.0f, float(Screen::Width()), float(Screen::Height())};
}

void Camera::SetPixelRect(Viewport rect) {
    // The negated comparisons also refuse NaN, which a plain "<= 0" would let through; Aspect and
    // the mapping methods divide by these sizes.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !(rect.width > 0.0f) || !(rect.height > 0.0f) ||
        !std::isfinite(rect.width) || !std::isfinite(rect.height)) {
        Log::Error("Camera '{}': viewport {}x{} at ({}, {}) has no area; refused", Name(), rect.width,
                   rect.height, rect.x, rect.y);
        return;
    }
    m_rect = rect;
    m_hasRect = true;
}

float Camera::Aspect() const {
    Viewport r = PixelRect();
    return r.width / r.height;
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return Matrix4x4::Perspective(m_fov, Aspect(), m_near, m_far);
}

Matrix4x4 Camera::ViewMatrix() const {
    const Quaternion inverse = Quaternion::Inverse(transform().Rotation());
    // Inverts the camera's placement: the inverse rotation applied to (p - position) equals
    // inverse * p + inverse * -position, hence the rotated translation.
    return Matrix4x4::TRS(inverse * -transform().Position(), inverse, Vector3::One());
}

Vector3 Camera::ViewDirection(float sx, float sy) const {
    const Viewport r = PixelRect();
    const float tanHalf = std::tan(m_fov * 0.5f * Mathf::kDeg2Rad);
    const float ndcX = (sx - r.x) / r.width * 2.0f - 1.0f;
    const float ndcY = (sy - r.y) / r.height * 2.0f - 1.0f;
    // With z = 1, multiplying by a depth lands on the plane at that depth. For 90 degrees and an
    // 800x800 viewport at 0, x = 600 gives ndcX 0.5 and a direction x of 0.5; at depth 2 that is 1
    // unit sideways.
    return {ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = Quaternion::Inverse(transform().Rotation()) * (world - transform().Position());
    const Viewport r = PixelRect();
    const float tanHalf = std::tan(m_fov * 0.5f * Mathf::kDeg2Rad);
    // A point in the camera's own plane has no projection; nudge it so the result stays finite.
    const float depth = std::fabs(v.z) < 1e-6f ? (v.z < 0.0f ? -1e-6f : 1e-6f) : v.z;
    const float ndcX = v.x / (depth * tanHalf * Aspect());
    const float ndcY = v.y / (depth * tanHalf);
    // Returns the true v.z rather than the nudged depth, so callers can still tell front from
    // behind.
    return {r.x + (ndcX + 1.0f) * 0.5f * r.width, r.y + (ndcY + 1.0f) * 0.5f * r.height, v.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Vector3 dir = ViewDirection(screen.x, screen.y);
    const Quaternion rotation = transform().Rotation();
    // The origin uses the unnormalized direction, whose z of 1 puts dir * m_near exactly on the
    // near plane; normalizing first would pull off-centre origins in front of it.
    return Ray{transform().Position() + rotation * (dir * m_near), (rotation * dir).Normalized()};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 dir = ViewDirection(screen.x, screen.y);
    return transform().Position() + transform().Rotation() * (dir * screen.z);
}

}  // namespace engine
