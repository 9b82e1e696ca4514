/*
 * Keeps an arrow moving by chaining tweens: the completion of one leg starts the opposite one,
 * with no loop in Update. Update watches the target and hides the arrow.
 */
#include "game/Tutorial/ArrowTutorial.h"

#include "engine/core/Callback.h"
#include "engine/core/Log.h"

namespace Tutorial {

void ArrowTutorial::OnEnable() {
    MoveToEnd();
}

void ArrowTutorial::Update() {
    if (!TargetActive()) gameObject().SetActive(false);
}

void ArrowTutorial::OnDisable() {
    m_leg.Kill();
}

void ArrowTutorial::MoveToEnd() {
    Leg(_endPoint, &ArrowTutorial::MoveToStart);
}

void ArrowTutorial::MoveToStart() {
    Leg(_startPoint, &ArrowTutorial::MoveToEnd);
}

void ArrowTutorial::Leg(const engine::Ref<engine::Transform>& point, void (ArrowTutorial::*next)()) {
    // Tested at the start of every leg, so an inactive target breaks the chain here.
    if (!TargetActive()) return;
    if (!point) {
        engine::Log::Warning("ArrowTutorial '{}': a leg point is missing; the arrow stops", Name());
        return;
    }
    // The handle is kept so that OnDisable can kill the running leg.
    m_leg = engine::Tween::Move(transform(), point->Position(), _timeMove)
                .SetEase(engine::Ease::Linear)
                .OnComplete(engine::Bind(this, next));
}

bool ArrowTutorial::TargetActive() const {
    return _target && _target->ActiveInHierarchy();
}

}  // namespace Tutorial
