#pragma once
// Keeps the level readable in any window shape: the interface canvases match the safe area's
// width in portrait and its height in landscape, so the whole reference layout always fits inside
// it, and a canvas unit never shrinks below a third of a point, so the smallest control (144
// units) stays 48 points and the smallest text (36 units) 12; the camera widens its vertical view
// in narrow windows so the play area keeps its width.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace content {

class ScreenFit : public engine::Component {
public:
    std::vector<engine::Ref<engine::Canvas>> canvases;
    engine::Ref<engine::Camera> camera;
    /// Vertical field of view in a window as wide as it is tall, or wider.
    float fieldOfView = 60.0f;
    /// The horizontal view kept in narrow windows (degrees).
    float minHorizontalFov = 46.0f;
    /// Largest vertical view a narrow window gets.
    float maxFieldOfView = 78.0f;
    /// The least points a canvas unit may take.
    static constexpr float kMinimumPointsPerUnit = 1.0f / 3.0f;

    void Awake() override;
    /// In Update, so that whatever follows a resize in LateUpdate sees the canvases rescaled.
    void Update() override;

    /// The vertical field of view for a window of `aspect` (width / height).
    static float FieldOfViewFor(float aspect, float fieldOfView, float minHorizontalFov,
                                float maxFieldOfView);

private:
    void Apply();
    int m_width = -1, m_height = -1;
    engine::Screen::Insets m_insets;
};

}  // namespace content
