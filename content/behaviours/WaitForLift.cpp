/*
 * Samples the button when enabled, hides target while it stays down and brings it back on release.
 */
#include "content/behaviours/WaitForLift.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace content {

void WaitForLift::OnEnable() {
    m_waiting = engine::Input::GetMouseButton(engine::Input::kPrimaryButton);
    m_held = false;
    // Run at once, so target is hidden within the enabling call and not only at the next
    // LateUpdate.
    LateUpdate();
}

void WaitForLift::LateUpdate() {
    if (!m_waiting || !target) return;
    if (engine::Input::GetMouseButton(engine::Input::kPrimaryButton)) {
        if (target->ActiveSelf()) {
            target->SetActive(false);
            m_held = true;
        }
        return;
    }
    m_waiting = false;
    // A target that was already inactive leaves m_held false and stays inactive.
    if (m_held) target->SetActive(true);
}

}  // namespace content
