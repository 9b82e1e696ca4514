#pragma once
// The character's animated model: animator, gun, head, the camera's follow point, and animation
// playback with a completion callback timed from the length of the matching clip.

#include <string>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/Players/ICameraMoveLook.h"

namespace engine {
class Animator;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace Players {

class Gun;

class Body : public engine::Component, public ICameraMoveLook {
public:
    // Scene values
    /// The reference whose heading the turn check compares with the body's.
    engine::Ref<engine::Transform> _headLookAt;
    engine::Ref<engine::Animator> _animator;
    /// The camera's follow point.
    engine::Ref<engine::Transform> _moveLook;
    engine::Ref<Players::Gun> _gun;
    engine::Ref<engine::Transform> _head;
    engine::Ref<engine::MeshRenderer> _meshRenderer;

    engine::Transform* MoveLook() override;
    Players::Gun* Gun() const;
    engine::Transform* HeadLookAt() const;
    engine::Transform* Head() const;
    engine::MeshRenderer* MeshRenderer() const;

    /// Plays state `anim`; when `onComplete` is set it runs after (length of the first clip named
    /// `anim`, 0 when none) / `speed` game seconds through LevelManager::Coroutine, never inside
    /// this call. `speed` only scales the wait, not the playback.
    void PlayAnimation(const std::string& anim, engine::Action onComplete, float speed);
    /// Returns `add` unchanged.
    engine::Vector3 Rotate(engine::Vector3 add);

private:
    float ClipWait(const std::string& anim, float speed) const;
};

}  // namespace Players
