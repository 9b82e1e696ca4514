/*
 * Pointer clicks and calls from code share one path, so both pass the same checks.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!Interactable() || !IsActiveAndEnabled() || IsDestroyRequested()) return;
    m_onClick.Invoke();
}

}  // namespace engine
