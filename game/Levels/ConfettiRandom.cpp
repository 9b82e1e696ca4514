/*
 * Repeats a randomly chosen particle effect after a win. Start subscribes to the level's status
 * changes, a Win plays the first burst, and each burst schedules the next through LevelManager
 * until OnDisable stops the pending one.
 */
#include "game/Levels/ConfettiRandom.h"

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Levels/LevelManager.h"

namespace Levels {

void ConfettiRandom::Start() {
    if (!LevelManager::Instance) {
        engine::Log::Warning("ConfettiRandom '{}': no LevelManager; the confetti never starts", Name());
        return;
    }
    LevelManager::Instance->ChangeGameStatus.Add(this, &ConfettiRandom::ChangeGS);
}

void ConfettiRandom::OnDisable() {
    _coroutine.Stop();
}

void ConfettiRandom::ChangeGS(GameStatusType status) {
    if (status != GameStatusType::Win) return;
    if (_particles.empty()) return;  // no effects: nothing to burst, nothing to schedule
    if (_timeToNext <= 0.0f) {
        engine::Log::Warning("ConfettiRandom '{}': _timeToNext is {}; a burst will follow every frame",
                             Name(), _timeToNext);
    }
    StartConfetti();
}

void ConfettiRandom::StartConfetti() {
    Burst();
    if (!LevelManager::Instance) return;  // the scene is going away
    // StartConfetti passes itself as the callback, which makes the chain repeat. Storing the new
    // handle each round lets OnDisable cancel the latest wait.
    _coroutine =
        LevelManager::Instance->Coroutine(_timeToNext, engine::Bind(this, &ConfettiRandom::StartConfetti));
}

void ConfettiRandom::Burst() {
    if (_particles.empty()) return;
    const int index = engine::Random::Range(0, int(_particles.size()));
    if (engine::ParticleSystem* effect = _particles[std::size_t(index)].Get()) {
        effect->Play();
    } else {
        // An empty slot costs only this burst, since the caller schedules the next one regardless.
        engine::Log::Warning("ConfettiRandom '{}': effect {} is missing; this burst is skipped", Name(),
                             index);
    }
}

}  // namespace Levels
