#pragma once
// Keeps `target` hidden while the finger that was down when this object appeared stays down: the
// win screen's button does not meet a finger still steering, and the same touch cannot press it.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace content {

class WaitForLift : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    void OnEnable() override;
    void LateUpdate() override;

private:
    bool m_waiting = false;
    bool m_held = false;  // target was active when it was hidden
};

}  // namespace content
