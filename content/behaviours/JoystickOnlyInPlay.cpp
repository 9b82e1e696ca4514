/*
 * Checks the game status late in each frame and switches the ring off outside Play. It never
 * switches the ring on, and without a level manager it leaves the ring alone.
 */
#include "content/behaviours/JoystickOnlyInPlay.h"

#include "engine/core/GameObject.h"
#include "game/Levels/LevelManager.h"

namespace content {

void JoystickOnlyInPlay::LateUpdate() {
    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    if (!ring || !manager || manager->GameStatus() == Levels::GameStatusType::Play) return;
    if (ring->ActiveSelf()) ring->SetActive(false);
}

}  // namespace content
