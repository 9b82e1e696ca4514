/*
 * Places the joystick's base where the finger lands and hides it again on release, while Joystick
 * does the input arithmetic. A press raises OnTape, moves the base and then runs the drag step,
 * whose HandleInput may shift the base again.
 */
#include "game/DynamicJoystick.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

void DynamicJoystick::SetMoveThreshold(float value) {
    moveThreshold = std::fabs(value);
}

void DynamicJoystick::CheckOnTape() {
    if (_isDrag) OnTape.Invoke();
}

void DynamicJoystick::Start() {
    SetMoveThreshold(moveThreshold);
    Joystick::Start();
    if (background) background->gameObject().SetActive(false);
}

void DynamicJoystick::OnPointerDown(const engine::PointerEventData& eventData) {
    _isDrag = true;
    OnTape.Invoke();
    if (Usable()) {
        // Refreshes the stored camera first, because the conversion below reads it. The base must
        // also move before the drag step, which measures the finger's offset from it.
        EventCamera();
        background->SetAnchoredPosition(ScreenPointToAnchoredPosition(eventData.position));
        background->gameObject().SetActive(true);
    }
    Joystick::OnPointerDown(eventData);
}

void DynamicJoystick::OnPointerUp(const engine::PointerEventData& eventData) {
    _isDrag = false;
    OnUpHand.Invoke();
    if (background) background->gameObject().SetActive(false);
    Joystick::OnPointerUp(eventData);
}

void DynamicJoystick::HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                                  engine::Camera* cam) {
    if (magnitude > moveThreshold) {
        // The base follows the finger by the part of the reach beyond the threshold.
        const engine::Vector2 pull = normalised * (magnitude - moveThreshold);
        // With a threshold of 1, magnitude 1.5 and radius 100, the base moves 50 units.
        background->SetAnchoredPosition(background->AnchoredPosition() +
                                        engine::Vector2(pull.x * radius.x, pull.y * radius.y));
    }
    Joystick::HandleInput(magnitude, normalised, radius, cam);
}
