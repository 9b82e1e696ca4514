/*
 * Filters trigger contacts on a body part before its enemy sees them. Bullets are sorted by who
 * fired them, and contacts without the bullet tag go straight on to the enemy.
 */
#include "game/Target.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Constants.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"

namespace {

constexpr float kPartKnock = 40.0f;

}  // namespace

void Target::Start() {
    _rb = GetComponent<engine::Rigidbody>();
    // Kinematic until the enemy's death releases the ragdoll, so the first hit does not move it.
    if (_rb) _rb->SetIsKinematic(true);
}

void Target::OnTriggerEnter(engine::Collider& other) {
    CheckTrigger(other);
}

void Target::CheckTrigger(engine::Collider& other) {
    if (other.CompareTag(Constants::Tags::BULLET)) {
        // Searches the parents too, since the collider that touched may sit on a child of the
        // bullet's object.
        auto* bullet = other.gameObject().GetComponentInParent<Players::Bullet>();
        if (!bullet) {
            engine::Log::Warning("Target '{}': '{}' is tagged Bullet but carries no Bullet; ignored", Name(),
                                 other.Name());
            return;
        }
        if (!bullet->IsPlayer) return;
        const engine::Vector3 self = transform().Position();
        const engine::Vector3 from = other.transform().Position();
        // Height is dropped before normalizing, so the push stays level and has full strength. A
        // part at (3, 1, 4) hit from (0, 5, 0) gets direction (0.6, 0, 0.8) and impulse (24, 0,
        // 32).
        const engine::Vector3 away = engine::Vector3(self.x - from.x, 0.0f, self.z - from.z).Normalized();
        if (_rb) _rb->AddForce(away * kPartKnock, engine::ForceMode::Impulse);
    }
    if (!_Enemy) {
        engine::Log::Warning("Target '{}': no enemy to hand the contact of '{}' to", Name(), other.Name());
        return;
    }
    _Enemy->CallTriggerEnter(other);
}
