#pragma once
// Each time this component is enabled it hides another scene object and shows it again after a
// delay. The delay runs on the level manager, so the object comes back even when this component's
// own object has been switched off again meanwhile; every enabling schedules its own showing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Other {

class ActiveAfterEnable : public engine::Component {
public:
    // Scene values
    /// The object hidden and shown again.
    engine::Ref<engine::GameObject> _object;
    /// Seconds of game time before it is shown again.
    float _time = 0.0f;

    /// Hides _object and schedules its showing through LevelManager::Coroutine. Without a level
    /// manager (logged) the wait runs on this component instead.
    void OnEnable() override;
};

}  // namespace Other
