#include "game/Players/Bullet.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Constants.h"
#include "game/Levels/LevelConst.h"
#include "game/Players/BulletPassThrough.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/Target.h"

namespace Players {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

engine::Transform* Bullet::MoveLook() {
    return _moveLook.Get();
}

float Bullet::DistToTarget() {
    Player* player = Player::Instance.Get();
    engine::Transform* target = player ? player->NearTarget() : nullptr;
    if (!target) return kInfinity;
    return engine::Vector3::Distance(transform().Position(), target->Position());
}

void Bullet::Awake() {
    _meshRenderers.clear();
    for (engine::MeshRenderer* renderer : gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
        _meshRenderers.emplace_back(renderer);
    }
}

void Bullet::Start() {
    _speed = kSpeed;
}

void Bullet::OnEnable() {
    for (const auto& renderer : _meshRenderers) {
        if (renderer) renderer->SetEnabled(true);
    }
    _rotate = _playerBullet;
    OnBulletNearTarget.Add(this, &Bullet::UnActiveRotate);
    _bulletTargetDist = kInfinity;
    _speed = kSpeed;
    m_nearTraced = false;
}

void Bullet::OnDisable() {
    UnHighlight({});
}

void Bullet::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Transform& self = transform();
    self.SetPosition(self.Position() + self.Forward() * (_speed * dt));

    Rotation();
    SwichPlayer();
    CheckToNearTarget();
    // A near-target handler may have switched the bullet off; the rest of the frame is not its.
    if (!gameObject().ActiveInHierarchy()) return;
    CheckTargetHit();

    if (_wind) {
        // A spin about the local forward axis: the same as adding to the local z Euler angle.
        _wind->SetLocalRotation(_wind->LocalRotation() *
                                engine::Quaternion::Euler(0.0f, 0.0f, _speedRotationWind * dt));
    }
}

void Bullet::SwichPlayer() {
    const bool held = engine::Input::GetMouseButton(engine::Input::kPrimaryButton);
    _steering.Sample(held, engine::Time::TimeScale(), engine::Input::MousePosition());
}

void Bullet::Rotation() {
    const std::optional<engine::Vector3> turn =
        _steering.Rotation(_rotate, engine::Time::TimeScale(), engine::Time::DeltaTime());
    // Local Euler turn: dragging up raises the nose, dragging right turns right.
    if (turn) transform().Rotate(*turn);
}

void Bullet::CheckToNearTarget() {
    Player* player = Player::Instance.Get();
    engine::Transform* target = player ? player->NearTarget() : nullptr;
    // With nothing to aim at there is nothing to near.
    if (!target) return;

    float nearDistance = 0.0f;
    if (Levels::LevelConst* constants = Levels::LevelConst::Instance.Get()) {
        nearDistance = constants->DistToTarget();
    } else if (!m_warnedNoLevelConst) {
        m_warnedNoLevelConst = true;
        engine::Log::Error("Bullet '{}': no LevelConst in the scene, the near-target distance is taken as 0",
                           Name());
    }

    const float d = DistToTarget() - nearDistance;
    if (d > _bulletTargetDist || d <= 0.0f) {
        if (!m_nearTraced) {
            m_nearTraced = true;
            EmitShot("near_target");
        }
        OnBulletNearTarget.Invoke();
    }
    _bulletTargetDist = d;
}

void Bullet::CheckTargetHit() {
    if (_maxDistance <= 0.0f) return;
    engine::Transform& self = transform();
    std::vector<engine::RaycastHit>& hits = m_rayHits;
    engine::Physics::RaycastAll(self.Position(), self.Forward(), hits, _maxDistance);

    // Walk the hits nearest first: targets on enemies, explosive props and bullets are passed
    // through and join the list; the first target on anything else is what the bullet is heading
    // for: it joins too and ends the walk. Hits without a target do not count.
    std::vector<Target*>& targets = m_targets;
    targets.clear();
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.collider) continue;
        Target* target = hit.collider->gameObject().GetComponentInParent<Target>();
        if (!target) continue;
        if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
        if (!BulletLooksPast(target->gameObject())) break;
    }
    UnHighlight(targets);
}

void Bullet::UnHighlight(const std::vector<Target*>& targetHits) {
    std::vector<engine::Ref<Target>>& dropped = m_dropped;
    dropped.assign(_targetHits.begin(), _targetHits.end());
    std::vector<Enemy*>& outlined = m_outlined;
    outlined.clear();
    for (Target* target : targetHits) {
        if (!target) continue;
        if (Enemy* enemy = target->_Enemy.Get()) {
            enemy->Highlight();
            outlined.push_back(enemy);
        }
        auto it = std::find(dropped.begin(), dropped.end(), target);
        if (it != dropped.end()) dropped.erase(it);
    }
    for (const auto& target : dropped) {
        Enemy* enemy = target ? target->_Enemy.Get() : nullptr;
        // An enemy still reached through another of its volumes keeps its outline.
        if (enemy && std::find(outlined.begin(), outlined.end(), enemy) == outlined.end())
            enemy->UnHighlight();
    }
    _targetHits.assign(targetHits.begin(), targetHits.end());
}

void Bullet::UnActiveRotate() {
    StartCoroutine(waitTime());
    _rotate = false;
    OnBulletNearTarget.Remove(this, &Bullet::UnActiveRotate);
}

void Bullet::StopMoved() {
    StartCoroutine(waitTime());
}

engine::Routine Bullet::waitTime() {
    co_await engine::WaitForSeconds(kFinishDelay);
    // Raise the handlers of this flight and empty the event; one that subscribes while they run
    // (a new shot) stays for the next flight.
    engine::Event<> shot;
    std::swap(shot, OnBulletShot);
    EmitShot("put_away");
    shot.Invoke();
    _bulletTargetDist = kInfinity;
    // Switching the object off also ends every other finish routine of this flight.
    gameObject().SetActive(false);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    // Enemies, their hit volumes and explosive props react on their own side; the bullet flies on.
    if (BulletFliesThrough(other.gameObject())) return;
    _speed = 0.0f;
    for (const auto& renderer : _meshRenderers) {
        if (renderer) renderer->SetEnabled(false);
    }
    StartCoroutine(waitTime());
}

void Bullet::OnTriggerExit(engine::Collider& other) {
    Player* player = Player::Instance.Get();
    if (!player) return;
    const engine::Vector3 from = player->transform().Position();
    const float d1 = engine::Vector3::Distance(from, transform().Position());
    const float d2 = engine::Vector3::Distance(from, other.transform().Position());
    // Not yet past the middle of the volume, seen from the player character.
    if (d1 < d2) return;
    const bool body = other.CompareTag(Constants::HumanBody::BODY);
    const bool head = other.CompareTag(Constants::HumanBody::HEAD) && IsPlayer;
    if (!body && !head) return;
    engine::ParticleSystem* effect = _HitEffect.Get();
    if (!effect) return;

    engine::GameObject& clone = engine::Object::Instantiate(effect->gameObject(), &other.transform());
    clone.transform().SetPosition(transform().Position());
    clone.transform().SetRotation(effect->transform().Rotation());
    // The template usually rests inactive; its clone is shown where the bullet came out.
    if (!clone.ActiveSelf()) clone.SetActive(true);
    if (auto* particles = clone.GetComponent<engine::ParticleSystem>()) particles->Play();
}

void Bullet::EmitShot(const char* event) const {
    if (!engine::Trace::Enabled()) return;
    nlohmann::ordered_json fields;
    fields["event"] = event;
    fields["player"] = IsPlayer;
    engine::Trace::Emit("shot", fields);
}

}  // namespace Players
