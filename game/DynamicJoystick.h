#pragma once
// The level's touch control: the joystick's base appears under the finger when it touches the
// control's area, the handle follows the finger, and the base is pulled along when the finger
// moves past moveThreshold. The game reads only its two events: OnTape on touch, OnUpHand on
// release (the runner ends the slow motion on it, the tutorial hides its hint).

#include "engine/core/Event.h"
#include "game/Joystick.h"

class DynamicJoystick : public Joystick {
public:
    /// Raised when the finger touches the control.
    engine::Event<> OnTape;
    /// Raised on every release, whatever the game is doing.
    engine::Event<> OnUpHand;

    // Scene values
    /// Input magnitude beyond which the base follows the finger.
    float moveThreshold = 1.0f;

    float MoveThreshold() const { return moveThreshold; }
    /// Stores the absolute value.
    void SetMoveThreshold(float value);

    /// Raises OnTape again while a finger is down.
    void CheckOnTape();

    /// The joystick's start, then the base is hidden.
    void Start() override;
    /// OnTape, the base shown under the finger, then the drag step.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// OnUpHand, the base hidden, input zero and handle centred.
    void OnPointerUp(const engine::PointerEventData& eventData) override;

protected:
    /// Pulls the base toward the finger past moveThreshold, then the joystick's own limits.
    void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                     engine::Camera* cam) override;

private:
    bool _isDrag = false;
};
