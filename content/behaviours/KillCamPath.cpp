#include "content/behaviours/KillCamPath.h"

#include <cmath>

namespace content {
namespace {

using engine::Mathf;
using engine::Vector3;

// Degrees round the focus from straight behind the bullet, and heights above it.
constexpr float kFromAngle = 38.0f;
constexpr float kToAngle = 105.0f;
constexpr float kFromHeight = 1.7f;
constexpr float kToHeight = 1.1f;
// The chest of a standing enemy above the kill point the game reports.
constexpr float kChest = 0.2f;

float Smooth(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

KillCamPath::KillCamPath(Vector3 focus, Vector3 heading, float side) : m_focus(focus) {
    heading.y = 0.0f;
    m_heading = heading.Magnitude() > 1e-4f ? heading.Normalized() : Vector3::Forward();
    // Left-handed, y up: up x forward points right.
    m_side = Vector3::Cross(Vector3::Up(), m_heading).Normalized() * (side < 0.0f ? -1.0f : 1.0f);
}

Vector3 KillCamPath::PositionAt(float progress) const {
    const float s = Smooth(progress);
    const float angle = Mathf::Lerp(kFromAngle, kToAngle, s) * Mathf::kDeg2Rad;
    const Vector3 round = m_heading * (-std::cos(angle)) + m_side * std::sin(angle);
    return m_focus + round * kRadius + Vector3::Up() * Mathf::Lerp(kFromHeight, kToHeight, s);
}

Vector3 KillCamPath::TargetAt(float progress, float killProgress, Vector3 bullet) const {
    Vector3 near = bullet - m_focus;
    if (near.Magnitude() > kReach) near = near.Normalized() * kReach;
    const Vector3 chest = m_focus + Vector3::Up() * kChest;
    // A short blend after the kill, so the camera settles on the falling enemies.
    const float after = killProgress < 1.0f ? (progress - killProgress) / (1.0f - killProgress) : 1.0f;
    return Vector3::Lerp(m_focus + near, chest, Smooth(after * 2.5f));
}

}  // namespace content
