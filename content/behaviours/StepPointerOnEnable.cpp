#include "content/behaviours/StepPointerOnEnable.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "game/LevelPointerSlider.h"

namespace content {

void StepPointerOnEnable::OnEnable() {
    LevelPointerSlider* slider = pointer.Get();
    if (!slider) {
        engine::Log::Warning("StepPointerOnEnable '{}': no level pointer to step", Name());
        return;
    }
    // The win screen shows once the win has stored the next level: the one just won is one less.
    const int won = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL, 2) - 1;
    if (won < 1) return;
    const int steps = (won - 1) % kLevelsPerBar + 1;
    for (int i = 0; i < steps; ++i) slider->Invoke("Step", interval * float(i + 1));
}

}  // namespace content
