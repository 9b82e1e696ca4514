/*
 * Polls the audio manager and rewrites the label and pill only when the chosen switch differs from
 * m_shown. The initial -1 matches neither state, so the first reading gets written.
 */
#include "content/behaviours/SwitchState.h"

#include "game/Levels/AudioManager.h"

namespace content {

void SwitchState::LateUpdate() {
    const Levels::AudioManager* audio = Levels::AudioManager::Instance.Get();
    if (!audio) return;
    const int on = (which == Switch::Sound ? audio->AudioIs() : audio->IsVibration()) ? 1 : 0;
    if (on == m_shown) return;
    m_shown = on;
    if (label) label->SetText(on ? "ON" : "OFF");
    if (pill) pill->SetColor(on ? engine::Color::FromHex("#2FAE5B") : engine::Color::FromHex("#8A96A6"));
}

}  // namespace content
