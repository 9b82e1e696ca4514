/*
 * Hands out the model's scene references and plays animation states with a callback at the end.
 * PlayAnimation starts the state, asks ClipWait how long it lasts, then gives the callback to the
 * level manager's timer, or to WaitThenCall when there is no manager. The callback rests on that
 * computed time alone, not on a signal from the animator.
 */
#include "game/Players/Body.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/Levels/LevelManager.h"

namespace Players {

namespace {

// Used only when the scene has no LevelManager: the callback then waits on the body itself.
engine::Routine WaitThenCall(float seconds, engine::Action action) {
    // The callback is a by-value parameter, so the coroutine's frame owns it across this wait.
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

}  // namespace

engine::Transform* Body::MoveLook() {
    return _moveLook.Get();
}

Players::Gun* Body::Gun() const {
    return _gun.Get();
}

engine::Transform* Body::HeadLookAt() const {
    return _headLookAt.Get();
}

engine::Transform* Body::Head() const {
    return _head.Get();
}

engine::MeshRenderer* Body::MeshRenderer() const {
    return _meshRenderer.Get();
}

engine::Vector3 Body::Rotate(engine::Vector3 add) {
    return add;
}

float Body::ClipWait(const std::string& anim, float speed) const {
    // NaN would slip past `<= 0` alone, hence the finiteness test. A 1.5 second clip waits 0.75
    // seconds at speed 2, and the full 1.5 at speed 0.
    if (!std::isfinite(speed) || speed <= 0.0f) {
        engine::Log::Warning("Body '{}': animation speed {} for '{}' is not positive; timing at speed 1",
                             Name(), speed, anim);
        speed = 1.0f;
    }
    if (!_animator || !_animator->Controller()) return 0.0f;
    for (const auto& clip : _animator->Controller()->Clips()) {
        if (clip.name == anim) return clip.length / speed;
    }
    return 0.0f;
}

void Body::PlayAnimation(const std::string& anim, engine::Action onComplete, float speed) {
    if (_animator) {
        _animator->Play(anim);
    } else {
        engine::Log::Warning("Body '{}': no animator to play '{}'", Name(), anim);
    }
    // A missing animator does not end the call: a set callback still runs, after a wait of 0.
    if (!onComplete) return;
    const float wait = ClipWait(anim, speed);
    if (Levels::LevelManager::Instance) {
        // On the level manager, so the callback still runs when this body's object is switched off.
        Levels::LevelManager::Instance->Coroutine(wait, std::move(onComplete));
        return;
    }
    engine::Log::Warning("Body '{}': no LevelManager for the end of '{}'; waiting on the body instead",
                         Name(), anim);
    StartCoroutine(WaitThenCall(wait, std::move(onComplete)));
}

}  // namespace Players
