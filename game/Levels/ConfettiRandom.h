#pragma once
// The confetti of the win: from the moment the level is won, one randomly picked effect bursts
// every _timeToNext seconds of game time until the scene ends or this component is disabled.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Levels/GameStatusType.h"

namespace Levels {

class ConfettiRandom : public engine::Component {
public:
    // Scene values
    /// The bursts to pick from; with none the confetti does nothing.
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    /// Pause between two bursts, in seconds of game time.
    float _timeToNext = 0.0f;

    /// Subscribes ChangeGS to LevelManager::ChangeGameStatus (logged and skipped without one).
    void Start() override;
    /// Stops the pending burst; a later enabling does not resume the confetti.
    void OnDisable() override;

private:
    /// Starts the confetti on Win; other statuses do nothing.
    void ChangeGS(GameStatusType status);
    /// One burst, then the same step again after _timeToNext through LevelManager::Coroutine.
    void StartConfetti();
    /// Plays one effect picked uniformly from _particles.
    void Burst();

    engine::RoutineHandle _coroutine;
};

}  // namespace Levels
