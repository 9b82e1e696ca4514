#pragma once
// The ribbon of the level-completed screen: when the screen first shows, the ribbon slides to the
// height of _toPos in 0.6 s (its x and z stay).

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace UI {

class LevelCompleted : public engine::Component {
public:
    // Scene values
    engine::Ref<engine::GameObject> LC_Ribbon;
    /// Where the ribbon ends (only its world y counts).
    engine::Ref<engine::Transform> _toPos;

    /// Starts the slide (logged and skipped when the ribbon or the end point is missing).
    void Start() override;

private:
    engine::Tween m_slide;
};

}  // namespace UI
