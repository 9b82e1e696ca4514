/*
 * Lowers a veil's opacity over a set time and then switches its object off, after which LateUpdate
 * returns at its first test.
 */
#include "content/behaviours/SceneFade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace content {

void SceneFade::Start() {
    m_left = seconds;
    // Takes the first step at once, so the veil is set to full opacity in Start; the time is
    // subtracted only after the colour is set.
    LateUpdate();
}

void SceneFade::LateUpdate() {
    if (!veil || !veil->gameObject().ActiveSelf()) return;
    if (m_left <= 0.0f || seconds <= 0.0f) {
        veil->gameObject().SetActive(false);
        return;
    }
    engine::Color c = veil->GetColor();
    const float t = m_left / seconds;
    // This is t to the power 1.5: with half the time left the opacity is about 0.35, so the veil
    // clears quickly at first and eases out at the end.
    c.a = t * std::sqrt(t);
    veil->SetColor(c);
    m_left -= engine::Time::UnscaledDeltaTime();
}

}  // namespace content
