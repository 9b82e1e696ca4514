#include "game/Players/Gun.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Bullet.h"

namespace Players {

namespace {

void EmitShot(const char* event, const Players::Bullet& bullet) {
    if (!engine::Trace::Enabled()) return;
    nlohmann::ordered_json fields;
    fields["event"] = event;
    fields["player"] = bullet.IsPlayer;
    engine::Trace::Emit("shot", fields);
}

}  // namespace

Players::Bullet* Gun::Bullet() {
    if (_bullet) return _bullet.Get();
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    if (!generator) {
        engine::Log::Error("Gun '{}': no bullet set and no LevelGenerator to take one from", Name());
        return nullptr;
    }
    _bullet = generator->GetNewBullet();
    return _bullet.Get();
}

engine::Transform* Gun::MoveLook() {
    return _moveLook.Get();
}

void Gun::LookAt(engine::Transform* look) {
    if (look) transform().LookAt(look->Position(), engine::Vector3::Up());
}

void Gun::Fire(engine::Action fire, engine::Action shot, engine::Action onBulletNearTarget,
               engine::Transform* lookAt) {
    Players::Bullet* bullet = Bullet();
    if (!bullet) {
        engine::Log::Error("Gun '{}': no bullet, the shot is dropped", Name());
        return;
    }
    _onBulletNearTarget = onBulletNearTarget;
    bullet->OnBulletNearTarget.Add(_onBulletNearTarget);  // an empty action adds nothing

    // The bullet rests (inactive) at the muzzle position of this moment, even if the gun moves
    // during the delays.
    engine::Transform& b = bullet->transform();
    if (_firePoint)
        b.SetPosition(_firePoint->Position());
    else
        engine::Log::Warning("Gun '{}': no fire point, the bullet starts where it lies", Name());
    if (lookAt) b.LookAt(lookAt->Position(), engine::Vector3::Up());

    bullet->OnBulletShot.Add(shot);
    EmitShot("fired", *bullet);

    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    if (!manager) {
        engine::Log::Error("Gun '{}': no LevelManager to time the shot, the bullet is not released", Name());
        return;
    }
    // Owned by the gun, so a gun destroyed during the delay is not called back.
    manager->Coroutine(_timeToFire, engine::Action::Owned(this, [this, fire] { Fire(fire); }));
}

void Gun::Fire(engine::Action fire) {
    if (_fire) _fire->Play();
    // On an inactive gun (an enemy that died while aiming) nothing starts: no release, no call.
    StartCoroutine(FireWait(fire));
}

engine::Routine Gun::FireWait(engine::Action fire) {
    co_await engine::WaitForSeconds(kFlashToRelease);
    if (Players::Bullet* bullet = Bullet()) {
        bullet->gameObject().SetActive(true);
        EmitShot("released", *bullet);
    }
    if (fire) fire();
}

void Gun::RemoveOnBulletNearTarget() {
    if (_onBulletNearTarget && _bullet) _bullet->OnBulletNearTarget.Remove(_onBulletNearTarget);
    _onBulletNearTarget = engine::Action();
}

}  // namespace Players
