#pragma once
// The on/off state of a settings switch in words and colour ("ON" on green, "OFF" on grey),
// read from the sound manager every frame, so it is right however the switch was changed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace content {

class SwitchState : public engine::Component {
public:
    enum class Switch { Sound, Vibration };
    Switch which = Switch::Sound;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> pill;
    void LateUpdate() override;

private:
    int m_shown = -1;  // -1 nothing yet, then 0 off, 1 on
};

}  // namespace content
