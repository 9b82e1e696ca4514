/*
 * Pops a text and its optional shadow in oversized, settles them to size, holds, then fades and
 * hides them. Show restarts the clock m_shownFor, Animate advances it by dt, and a negative value
 * means nothing is showing.
 */
#include "content/behaviours/CalloutPunch.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace content {

void CalloutPunch::Show(engine::Text* callout, engine::Text* shadow, const std::string& text, float size) {
    if (!callout) return;
    callout->SetText(text);
    callout->gameObject().SetActive(true);
    if (shadow) {
        shadow->SetText(text);
        shadow->gameObject().SetActive(true);
    }
    m_size = size;
    m_shownFor = 0.0f;
    // A zero step applies the starting scale and full alpha at once, clearing what an earlier fade
    // left.
    Animate(callout, shadow, 0.0f);
}

void CalloutPunch::Hide(engine::Text* callout, engine::Text* shadow) {
    m_shownFor = -1.0f;
    if (callout) callout->gameObject().SetActive(false);
    if (shadow) shadow->gameObject().SetActive(false);
}

void CalloutPunch::Animate(engine::Text* callout, engine::Text* shadow, float dt) {
    if (m_shownFor < 0.0f || !callout) return;
    m_shownFor += dt;
    const Timing& t = m_timing;
    if (m_shownFor > t.punch + t.hold + t.fade) {
        Hide(callout, shadow);
        return;
    }
    const float in = std::min(m_shownFor / t.punch, 1.0f);
    // Starts at 1.45 times the size and eases out: halfway through the punch the factor is 1 +
    // 0.45 * 0.25 = 1.1125.
    const float scale = m_size * (1.0f + 0.45f * (1.0f - in) * (1.0f - in));
    const float alpha =
        m_shownFor < t.punch + t.hold ? 1.0f : 1.0f - (m_shownFor - t.punch - t.hold) / t.fade;
    for (engine::Text* text : {callout, shadow}) {
        if (!text) continue;
        text->transform().SetLocalScale(engine::Vector3::One() * scale);
        engine::Color c = text->GetColor();
        c.a = alpha;
        text->SetColor(c);
    }
}

}  // namespace content
