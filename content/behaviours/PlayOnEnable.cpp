/*
 * Hands the clip to the current AudioManager at each enable, looking the manager up anew each time
 * instead of holding on to it.
 */
#include "content/behaviours/PlayOnEnable.h"

#include "game/Levels/AudioManager.h"

namespace content {

void PlayOnEnable::OnEnable() {
    if (Levels::AudioManager* audio = Levels::AudioManager::Instance.Get()) audio->PlayOneShotAudio(clip);
}

}  // namespace content
