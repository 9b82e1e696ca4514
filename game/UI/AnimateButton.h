#pragma once
// A pulsing object of the interface: with the Scale state it grows to 1.1 and back in a second,
// forever, from its start; the other states leave it still.

#include "engine/anim/Sequence.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/UI/AnimationState.h"

namespace UI {

class AnimateButton : public engine::Component {
public:
    // Scene values
    /// The object that pulses.
    engine::Ref<engine::GameObject> obj;
    /// Which animation runs.
    AnimationState _state = AnimationState::Scale;

    /// Builds the endless pulse on obj (logged and skipped without one).
    void Start() override;

private:
    engine::Sequence m_pulse;
};

}  // namespace UI
