/*
 * Scales the opacity of a set of graphics by one shared factor that runs from 1 to 0 once a drag
 * begins. OnEnable resets the factor and the drag state; LateUpdate measures the pointer's
 * distance from where the press began and, past the threshold, lowers the factor through SetAlpha.
 */
#include "content/behaviours/FadeOnDrag.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace content {

void FadeOnDrag::OnEnable() {
    // Read only when the counts differ: on a later opening the graphics may still be at alpha 0
    // from the last fade, and reading them again would make 0 their own opacity.
    if (m_alpha.size() != graphics.size()) {
        m_alpha.clear();
        for (const auto& g : graphics) m_alpha.push_back(g ? g->GetColor().a : 1.0f);
    }
    // A button already down at opening counts as pressed, so its drag is measured from the
    // pointer's place now.
    m_pressed = engine::Input::GetMouseButton(engine::Input::kPrimaryButton);
    m_from = engine::Input::MousePosition();
    m_dragging = false;
    m_shown = 1.0f;
    SetAlpha(1.0f);
}

void FadeOnDrag::LateUpdate() {
    const bool held = engine::Input::GetMouseButton(engine::Input::kPrimaryButton);
    if (held && !m_pressed) m_from = engine::Input::MousePosition();
    m_pressed = held;
    if (held && !m_dragging && (engine::Input::MousePosition() - m_from).Magnitude() >= dragPixels)
        m_dragging = true;
    if (!m_dragging || m_shown <= 0.0f) return;
    m_shown =
        fadeSeconds > 0.0f ? std::max(0.0f, m_shown - engine::Time::UnscaledDeltaTime() / fadeSeconds) : 0.0f;
    SetAlpha(m_shown);
}

void FadeOnDrag::SetAlpha(float alpha) {
    for (std::size_t i = 0; i < graphics.size() && i < m_alpha.size(); ++i) {
        if (!graphics[i]) continue;
        engine::Color c = graphics[i]->GetColor();
        c.a = m_alpha[i] * alpha;
        graphics[i]->SetColor(c);
    }
}

}  // namespace content
