/*
 * Stores the given actions in an event and raises it on pointer down.
 */
#include "game/UI/StartButton.h"

namespace UI {

void StartButton::AddListener(const engine::Action& action) {
    _onClick.Add(action);
}

void StartButton::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
    if (!_onClick.Empty()) _onClick.Invoke();
}

}  // namespace UI
