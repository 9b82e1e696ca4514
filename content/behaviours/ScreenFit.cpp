/*
 * Recomputes the canvas scaling and the camera's vertical view at Awake, and again whenever the
 * window size or the safe insets differ from those last applied. The canvases are matched to the
 * safe area's shape, the camera to the whole window's.
 */
#include "content/behaviours/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace content {

float ScreenFit::FieldOfViewFor(float aspect, float fov, float minHorizontalFov, float maxFov) {
    // Written as a negation so that a NaN aspect also falls back to fov.
    if (!(aspect > 0.0f)) return fov;
    constexpr float kDeg = 3.14159265f / 180.0f;
    // The vertical angle that shows minHorizontalFov across the width. With the default fields,
    // aspect 0.5625 needs about 74 degrees; 0.5 needs almost 81 and is held to 78; 1 needs 46 and
    // is raised to 60.
    const float needed = 2.0f * std::atan(std::tan(minHorizontalFov * 0.5f * kDeg) / aspect) / kDeg;
    return std::clamp(needed, fov, std::max(fov, maxFov));
}

void ScreenFit::Awake() {
    Apply();
}

void ScreenFit::Update() {
    if (engine::Screen::Width() != m_width || engine::Screen::Height() != m_height ||
        !(engine::Screen::SafeInsets() == m_insets))
        Apply();
}

void ScreenFit::Apply() {
    m_width = engine::Screen::Width();
    m_height = engine::Screen::Height();
    m_insets = engine::Screen::SafeInsets();
    if (m_width <= 0 || m_height <= 0) return;
    const float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    const float safeWidth = float(m_width) - m_insets.left - m_insets.right;
    const float safeHeight = float(m_height) - m_insets.top - m_insets.bottom;
    const float safeAspect = safeHeight > 0.0f ? safeWidth / safeHeight : aspect;
    for (const auto& canvas : canvases) {
        if (!canvas) continue;
        const engine::Vector2 ref = canvas->ReferenceResolution();
        canvas->SetMatchWidthOrHeight(safeAspect > ref.x / ref.y ? 1.0f : 0.0f);
        canvas->SetMinimumPointsPerUnit(kMinimumPointsPerUnit);
    }
    if (camera) camera->SetFieldOfView(FieldOfViewFor(aspect, fieldOfView, minHorizontalFov, maxFieldOfView));
}

}  // namespace content
