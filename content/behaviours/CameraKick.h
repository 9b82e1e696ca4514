#pragma once
// A short zoom punch of the camera on a kill or when the runner is hit. It runs on real time, so
// it is the same length in slow motion and while the game is paused, and it touches neither the
// time scale nor the camera's place (both belong to the game).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace content {

class CameraKick : public engine::Component {
public:
    engine::Ref<engine::Camera> camera;
    /// Narrows the view by `degrees` at once and eases it back over `seconds` of real time. A
    /// kick during another keeps the stronger of the two.
    void Kick(float degrees, float seconds);
    /// The field of view now taken from the camera's own setting, `degrees` narrower.
    float Offset() const { return m_offset; }
    void LateUpdate() override;

private:
    float m_base = 0.0f;    // the field of view the scene set
    float m_offset = 0.0f;  // degrees taken off it this frame
    float m_amount = 0.0f;
    float m_length = 0.0f;
    float m_left = 0.0f;
};

}  // namespace content
