#pragma once
// A button that slides to its place (local y -80 over a second) while it starts pulsing between
// scale 1.2 and 1.0 forever.

#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"

namespace UI {

class ButtonMovement : public engine::Component {
public:
    /// Starts the slide and the pulse together.
    void Start() override;

private:
    engine::Tween m_slide;
    engine::Sequence m_pulse;
};

}  // namespace UI
