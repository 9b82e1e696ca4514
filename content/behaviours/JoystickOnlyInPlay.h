#pragma once
// Hides the joystick's ring whenever the level is not being played, so a finger still down when
// the win or lose screen opens leaves no ring under it.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace content {

class JoystickOnlyInPlay : public engine::Component {
public:
    engine::Ref<engine::GameObject> ring;
    void LateUpdate() override;
};

}  // namespace content
