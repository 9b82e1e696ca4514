/*
 * Derives a control's tint from its interactable and held flags and the hovered object, and writes
 * it into the target graphic. Setters and pointer handlers change the state and then call
 * ApplyTint; the per-frame update repeats it because hover changes without a call here.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    m_interactable = interactable;
    // Dropping the hold keeps an old press from resuming when the control is made interactable
    // again.
    if (!interactable) m_held = false;
    ApplyTint();
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = m_target.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // White is the neutral multiplier; without this the replaced graphic would keep its last tint.
    if (Graphic* old = TargetGraphic(); old && old != graphic) old->SetTint(Color::White());
    m_target = graphic;
    ApplyTint();
}

void Selectable::SetTints(const Tints& tints) {
    m_tints = tints;
    ApplyTint();
}

bool Selectable::IsPressed() const {
    if (!m_held || !m_interactable) return false;
    const EventSystem* events = EventSystem::Current();
    if (!events) return true;
    const GameObject* hover = events->HoveredObject();
    return hover && hover->transform().IsChildOf(transform());
}

Color Selectable::CurrentTint() const {
    if (!m_interactable) return m_tints.disabled;
    return IsPressed() ? m_tints.pressed : m_tints.normal;
}

void Selectable::ApplyTint() {
    if (Graphic* g = TargetGraphic()) g->SetTint(CurrentTint());
}

void Selectable::OnPointerDown(const PointerEventData&) {
    m_held = m_interactable;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    m_held = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    m_held = false;
    ApplyTint();
}

}  // namespace engine
