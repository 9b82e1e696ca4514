#include "game/Players/Humanoid.h"

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Levels/LevelConst.h"
#include "game/Players/Body.h"

namespace Players {

namespace {

constexpr float kTurnSeconds = 1.3f;
// Used only when the scene has no LevelConst: without some threshold a character would never
// count as arrived or turned and the level would stall.
constexpr float kFallbackMinDistToMove = 0.05f;
constexpr float kFallbackMinDistToRotate = 5.0f;

float MinDistToMove() {
    if (Levels::LevelConst::Instance) return Levels::LevelConst::Instance->MinDistToMove();
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warning("Humanoid: the scene has no LevelConst; arrival threshold falls back to {}",
                             kFallbackMinDistToMove);
    }
    return kFallbackMinDistToMove;
}

float MinDistToRotate() {
    if (Levels::LevelConst::Instance) return Levels::LevelConst::Instance->MinDistToRotate();
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warning("Humanoid: the scene has no LevelConst; turn threshold falls back to {} degrees",
                             kFallbackMinDistToRotate);
    }
    return kFallbackMinDistToRotate;
}

}  // namespace

engine::Transform* Humanoid::MoveLook() {
    return _body ? _body->MoveLook() : nullptr;
}

bool Humanoid::Alive() const {
    return _alive;
}

void Humanoid::SetAlive(bool value) {
    _alive = value;
}

engine::Transform* Humanoid::BodyTransform() const {
    return _body ? &_body->transform() : nullptr;
}

engine::Transform* Humanoid::Head() const {
    return _body ? _body->Head() : nullptr;
}

Players::Body* Humanoid::Body() const {
    return _body.Get();
}

Players::Gun* Humanoid::Gun() const {
    return _body ? _body->Gun() : nullptr;
}

void Humanoid::PlayAnimation(const std::string& anim, engine::Action onComplete, float speed) {
    if (!_body) {
        engine::Log::Warning("Humanoid '{}': no body to play '{}' on", Name(), anim);
        return;
    }
    _body->PlayAnimation(anim, std::move(onComplete), speed);
}

bool Humanoid::TranslateToObject(engine::Transform* obj, bool /*correctY*/) {
    if (!obj) {
        if (!m_warnedNoTarget) {
            m_warnedNoTarget = true;
            engine::Log::Warning("Humanoid '{}': asked to move toward a missing object; staying put", Name());
        }
        return false;
    }
    const engine::Vector3 current = transform().Position();
    const engine::Vector3 point = obj->Position();
    // The character keeps its own height: only the ground plane matters for running and walking.
    const engine::Vector3 target(point.x, current.y, point.z);
    const engine::Vector3 reached =
        engine::Vector3::MoveTowards(current, target, _speed * engine::Time::DeltaTime());
    transform().SetPosition(reached);
    return engine::Vector3::Distance(target, reached) < MinDistToMove();
}

bool Humanoid::TakeNewTarget(engine::Transform* obj) {
    // Two empty references count as the same target, as does a destroyed one and an empty one.
    if (saveObj.Get() == obj) return false;
    saveObj = obj;
    return true;
}

bool Humanoid::HeadingsAgree() const {
    engine::Transform* body = BodyTransform();
    engine::Transform* headLookAt = _body ? _body->HeadLookAt() : nullptr;
    if (!body || !headLookAt) {
        engine::Log::Warning(
            "Humanoid '{}': no body or head look-at to compare headings; the turn reads unfinished", Name());
        return false;
    }
    // Plain difference of the two headings in [0, 360): no wrap-around, as the turn check has always
    // behaved (359 and 1 differ by 358).
    const float diff = std::fabs(body->EulerAngles().y - headLookAt->EulerAngles().y);
    return diff < MinDistToRotate();
}

bool Humanoid::RotateToObject(engine::Transform* obj) {
    if (!TakeNewTarget(obj)) return false;
    SetRotation(obj);
    return HeadingsAgree();
}

bool Humanoid::RotateToObject(engine::Transform* obj, float time) {
    if (!TakeNewTarget(obj)) return false;
    SetRotation(obj, time);
    return HeadingsAgree();
}

void Humanoid::SetRotation(engine::Transform* obj) {
    Humanoid::SetRotation(obj, kTurnSeconds);
}

void Humanoid::SetRotation(engine::Transform* obj, float time) {
    if (!obj) return;
    const engine::Vector3 point = obj->Position();
    const engine::Vector3 target(point.x, transform().Position().y, point.z);
    // A turn still running is not stopped: the newer tween simply writes after it.
    engine::Tween::LookAt(transform(), target, time);
}

void Humanoid::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(Constants::Tags::BULLET)) {
        PlayAnimation(Constants::Anim::DEAD, {}, 1.0f);
        SetAlive(false);
    } else if (other.CompareTag(Constants::Tags::EXPLODE)) {
        SetAlive(false);
        AddForceExplode(other.gameObject().GetComponent<Levels::Interaction::ExplodingObject>());
    }
}

void Humanoid::UnLockRotateRigidBody() {
    if (_rigidbody) _rigidbody->SetFreezeRotation(false);
}

void Humanoid::AddForceExplode(Levels::Interaction::ExplodingObject* explode) {
    PlayAnimation(Constants::Anim::DEAD, {}, 1.0f);
    if (!explode) {
        engine::Log::Warning("Humanoid '{}': blast trigger without an ExplodingObject; killed without a push",
                             Name());
        return;
    }
    const engine::Vector3 self = transform().Position();
    const engine::Vector3 blast = explode->transform().Position();
    const float d = engine::Vector3::Distance(self, blast);
    UnLockRotateRigidBody();
    if (!_rigidbody) {
        engine::Log::Warning("Humanoid '{}': no main physics body to push away from the blast", Name());
        return;
    }
    // Away from the blast with magnitude Strong whatever the distance; standing right on the blast
    // has no direction, so that push goes straight up.
    const engine::Vector3 force = d > engine::Mathf::kEpsilon ? (self - blast) * (explode->Strong() / d)
                                                              : engine::Vector3::Up() * explode->Strong();
    _rigidbody->AddForce(force, engine::ForceMode::Force);
}

}  // namespace Players
