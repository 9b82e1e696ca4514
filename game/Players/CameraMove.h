#pragma once
// Moves the level's camera: every frame it eases toward one target transform, position and
// rotation alike, closing the same fraction of the gap per game second. The target is the follow
// point of whatever WatchFor was handed (the player character, its gun, the bullet, the current
// stop); riding the bullet, the camera is also its child. The speed lines run during slow motion.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Levels {
enum class GameStatusType : std::int32_t;
}

namespace Players {

class ICameraMoveLook;

class CameraMove : public engine::Component {
public:
    /// The single camera mover of the scene; empty once it is destroyed with its scene.
    static inline engine::Ref<CameraMove> Instance;

    // Scene values
    /// The start view: the target until the first WatchFor and whenever the target is gone.
    engine::Ref<engine::Transform> _startCamera;
    /// Position easing rate per game second (1 or more a frame's worth snaps).
    float _speed = 0.0f;
    /// Rotation easing rate per game second.
    float _speedRotation = 0.0f;
    /// The speed lines shown during slow motion.
    engine::Ref<engine::ParticleSystem> _speedParticle;

    /// Instance rule: a second camera mover destroys itself.
    void Awake() override;
    /// Subscribes to the level's status changes (nothing to do on them).
    void Start() override;
    /// One easing step toward LookAt().
    void Update() override;

    /// Makes `obj`'s follow point the target; with `inParent` the camera becomes its child,
    /// otherwise it leaves any parent. The world pose is kept; only later frames move it.
    /// nullptr (or an object without a follow point) falls back to the start view.
    void WatchFor(ICameraMoveLook* obj, bool inParent);
    /// Plays (true) or stops (false) the speed lines; nothing without them.
    void SetActiveSpeed(bool value);
    /// The current target, falling back to (and remembering) _startCamera when it is empty or
    /// destroyed; nullptr when the scene gave no start view either.
    engine::Transform* LookAt();
    void SetLookAt(engine::Transform* value);

private:
    void ChangeGS(Levels::GameStatusType status);

    engine::Ref<engine::Transform> _lookAt;
};

}  // namespace Players
