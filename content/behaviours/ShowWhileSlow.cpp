/*
 * Switches the listed graphics as the time scale crosses the player's slow threshold, touching
 * them only when the answer changes.
 */
#include "content/behaviours/ShowWhileSlow.h"

#include "engine/core/Time.h"
#include "game/Players/Player.h"

namespace content {

void ShowWhileSlow::Start() {
    // m_shown starts true, so this call gets past the early return in Show and really disables the
    // graphics.
    Show(false);
}

void ShowWhileSlow::LateUpdate() {
    const float scale = engine::Time::TimeScale();
    if (scale <= 0.0f) return;  // paused: the settings panel
    Show(scale < Players::Player::kSlowTimeScale);
}

void ShowWhileSlow::Show(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    for (const auto& g : graphics)
        if (g) g->SetEnabled(shown);
}

}  // namespace content
