#include "game/Players/CameraMove.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Levels/GameStatusType.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/ICameraMoveLook.h"

namespace Players {

void CameraMove::Awake() {
    if (Instance) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void CameraMove::Start() {
    if (auto* manager = Levels::LevelManager::Instance.Get()) {
        manager->ChangeGameStatus.Add(this, &CameraMove::ChangeGS);
    } else {
        engine::Log::Warning("CameraMove '{}': no LevelManager in the scene, status changes are not followed",
                             Name());
    }
}

void CameraMove::ChangeGS(Levels::GameStatusType /*status*/) {
    // The camera's moves follow the runner's WatchFor calls; a status change alone moves nothing.
}

void CameraMove::Update() {
    engine::Transform* target = LookAt();
    if (!target) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform& self = transform();

    // Each frame closes the same fraction of the gap, so the camera never overshoots and slows
    // down with the time scale.
    const float k = engine::Mathf::Clamp01(dt * _speed);
    const engine::Vector3 p = self.Position();
    self.SetPosition(p + (target->Position() - p) * k);

    const float kr = engine::Mathf::Clamp01(dt * _speedRotation);
    self.SetRotation(engine::Quaternion::Lerp(self.Rotation(), target->Rotation(), kr));
}

void CameraMove::WatchFor(ICameraMoveLook* obj, bool inParent) {
    engine::Transform* look = obj ? obj->MoveLook() : nullptr;
    if (obj && !look)
        engine::Log::Warning("CameraMove: the object to watch has no follow point; back to the start view");
    _lookAt = look;
    // The world pose stays where it is; only the easing of the next frames moves the camera.
    transform().SetParent(inParent ? look : nullptr, true);
}

void CameraMove::SetActiveSpeed(bool value) {
    engine::ParticleSystem* lines = _speedParticle.Get();
    if (!lines) return;
    if (value)
        lines->Play();
    else
        lines->Stop();
}

engine::Transform* CameraMove::LookAt() {
    if (!_lookAt) _lookAt = _startCamera;
    return _lookAt.Get();
}

void CameraMove::SetLookAt(engine::Transform* value) {
    _lookAt = value;
}

}  // namespace Players
