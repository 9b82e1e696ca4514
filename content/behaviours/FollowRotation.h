#pragma once
// A rotation (any change of the screen's size) in the middle of a shot: the joystick's ring is put
// back under the finger, with its handle centred, so the steering does not jump to a ring left
// where the old layout had it; the tutorial's moving hints restart from their points' new places,
// since their loops were built on the old ones.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace content {

class FollowRotation : public engine::Component {
public:
    /// The joystick's touch area, its ring (a child of it, anchored at its bottom left) and knob.
    engine::Ref<engine::RectTransform> area;
    engine::Ref<engine::RectTransform> ring;
    engine::Ref<engine::RectTransform> knob;
    /// Objects whose tween loops restart on a rotation (UI::HandMovement, Tutorial::ArrowTutorial).
    std::vector<engine::Ref<engine::GameObject>> hints;

    void Awake() override;
    void LateUpdate() override;

private:
    void Follow();
    int m_width = 0, m_height = 0;
};

}  // namespace content
