/*
 * Compares the time scale with the player's slow threshold each frame and plays one whoosh for
 * each crossing.
 */
#include "content/behaviours/SlowMotionSounds.h"

#include "content/scene/Sounds.h"
#include "engine/core/Time.h"
#include "game/Levels/AudioManager.h"
#include "game/Players/Player.h"

namespace content {

void SlowMotionSounds::LateUpdate() {
    const float scale = engine::Time::TimeScale();
    if (scale <= 0.0f) return;  // paused: the settings panel
    Levels::AudioManager* audio = Levels::AudioManager::Instance.Get();
    const bool slow = scale < Players::Player::kSlowTimeScale;
    if (slow == m_slow) return;
    // Stored even without a sound manager, so that one appearing later does not play a crossing
    // already past.
    m_slow = slow;
    if (audio) audio->PlayOneShotAudio(slow ? Sounds::WhooshIn() : Sounds::WhooshOut());
}

}  // namespace content
