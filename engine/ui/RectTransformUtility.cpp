/*
 * Converts between screen points and a rect's plane. A screen point becomes a ray, the ray is
 * intersected with the plane in world space, and the hit is taken into local space and tested
 * against the rect. Each step builds on the one before and passes its failure on, and the first
 * one syncs the layout for all of them.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Limits below which a ray counts as parallel to the plane, and a scale as zero.
constexpr float kParallel = 1e-6f;
constexpr float kNoScale = 1e-9f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& world) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    // Must run before the scale, rotation and position are read, or they could reflect an outdated
    // layout.
    rect.SyncChain();
    const Transform& t = rect.transform();
    const Vector3 scale = t.LossyScale();
    // A rect scaled to nothing (a popup tweening in from zero) covers no point; the transform's
    // inverse would fold every point onto its pivot.
    if (std::fabs(scale.x) < kNoScale || std::fabs(scale.y) < kNoScale) return false;

    Vector3 origin{screenPoint.x, screenPoint.y, 0.0f};
    // Without a camera the ray runs straight along z through the pixel.
    Vector3 direction = Vector3::Forward();
    if (camera) {
        const Ray ray = camera->ScreenPointToRay(Vector3(screenPoint));
        origin = ray.origin;
        direction = ray.direction;
    }
    const Vector3 normal = t.Rotation() * Vector3::Forward();
    const float facing = Vector3::Dot(direction, normal);
    if (std::fabs(facing) < kParallel) return false;
    // Ray and plane intersection: with the rect at z 5, an origin at z 0 and both direction and
    // normal forward, facing is 1 and the distance is 5.
    const float distance = Vector3::Dot(t.Position() - origin, normal) / facing;
    // Without a camera the line through the pixel has no front or back.
    if (camera && distance < 0.0f) return false;
    const Vector3 hit = origin + direction * distance;
    if (!Finite(hit)) return false;
    // Assigned only after the last check, so a failed call leaves the caller's value alone.
    world = hit;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 point = rect.transform().InverseTransformPoint(world);
    if (!Finite(point)) return false;
    local = Vector2(point);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    // The && matters: local holds a point only when the conversion succeeded.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.Rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    return camera ? Vector2(camera->WorldToScreenPoint(world)) : Vector2(world);
}

}  // namespace engine
