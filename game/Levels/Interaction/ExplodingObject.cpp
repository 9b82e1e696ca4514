/*
 * A hit enters through CheckTrigger and runs Explode once, which swaps the mesh for the blast and
 * schedules UnActiveObject after _timeToUnActive. The delay runs on the LevelManager when there is
 * one, else on the prop itself. Highlighting is a separate path: it changes this prop's flag and
 * passes the request to the enemies that TargetHits gathered.
 */
#include "game/Levels/Interaction/ExplodingObject.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Players/Enemy.h"

namespace Levels::Interaction {

namespace {

constexpr float kBlastSlowDownSeconds = 1.0f;

// Used only when the scene has no LevelManager: the prop then switches itself off on its own clock.
engine::Routine WaitThenCall(float seconds, engine::Action action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

}  // namespace

void ExplodingObject::CheckTrigger(engine::Collider& /*other*/) {
    if (!_isExploding) Explode();
}

void ExplodingObject::Explode() {
    if (_isExploding) return;
    LevelManager* manager = LevelManager::Instance.Get();
    if (manager) {
        // The slow-down belongs to the prop: switching the prop off ends it.
        StartCoroutine(manager->SlowDown(kBlastSlowDownSeconds));
    } else {
        engine::Log::Warning("ExplodingObject '{}': no LevelManager; the blast runs without slow motion",
                             Name());
    }
    if (_trigger) {
        _trigger->SetEnabled(true);
    } else {
        engine::Log::Warning("ExplodingObject '{}': no blast trigger; the blast reaches nothing", Name());
    }
    // Never cleared again, so the prop explodes once in its life and later hits return early.
    _isExploding = true;
    if (_detonator) _detonator->SetActive(true);
    if (_meshRenderer) _meshRenderer->SetEnabled(false);
    engine::Action off = engine::Bind(this, &ExplodingObject::UnActiveObject);
    if (manager) {
        manager->Coroutine(_timeToUnActive, off);
    } else {
        StartCoroutine(WaitThenCall(_timeToUnActive, off));
    }
}

void ExplodingObject::UnActiveObject() {
    gameObject().SetActive(false);
    // Follows the switching off, which has ended the prop's slow-down routine; that routine can no
    // longer bring normal time back itself.
    if (LevelManager::Instance) LevelManager::Instance->TimeScaleNormal();
}

const std::vector<engine::Ref<engine::Component>>& ExplodingObject::TargetHits() {
    // An empty optional means "not searched yet", while an empty list is a finished search, so a
    // prop without an obstacle does not search its ancestors again.
    if (!_targetHits) {
        _targetHits.emplace();
        if (auto* obstacle = gameObject().GetComponentInParent<Obstacle>()) {
            for (const auto& enemy : obstacle->Enemies()) {
                if (enemy) _targetHits->push_back(engine::Ref<engine::Component>(enemy.Get()));
            }
        }
    }
    return *_targetHits;
}

void ExplodingObject::Highlight() {
    _isHighlight = true;
    for (const auto& member : TargetHits()) {
        // The members are kept as plain components, so the target interface is asked for here; a
        // null member or one without it casts to null and is skipped.
        auto* hit = dynamic_cast<ITargetHit*>(member.Get());
        if (hit && !hit->IsHighlight()) hit->Highlight();
    }
}

void ExplodingObject::UnHighlight() {
    _isHighlight = false;
    for (const auto& member : TargetHits()) {
        auto* hit = dynamic_cast<ITargetHit*>(member.Get());
        if (hit && hit->IsHighlight()) hit->UnHighlight();
    }
}

}  // namespace Levels::Interaction
