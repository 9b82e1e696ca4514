/*
 * Hooks one shared click handler to the buttons under the listed canvases at Start; buttons added
 * later stay silent.
 */
#include "content/behaviours/ButtonClicks.h"

#include "content/scene/Sounds.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/Levels/AudioManager.h"

namespace content {

void ButtonClicks::Start() {
    for (const auto& canvas : canvases) {
        if (!canvas) continue;
        for (engine::Button* button : canvas->gameObject().GetComponentsInChildren<engine::Button>(true))
            button->OnClick().AddListener(this, &ButtonClicks::Click);
    }
}

void ButtonClicks::Click() {
    // The manager is looked up at each click; without one the click makes no sound.
    if (Levels::AudioManager* audio = Levels::AudioManager::Instance.Get())
        audio->PlayOneShotAudio(Sounds::Click());
}

}  // namespace content
