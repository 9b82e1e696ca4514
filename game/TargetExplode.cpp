/*
 * Replaces the inherited contact handling, so neither the bullet filter nor the push of Target
 * applies; every contact is forwarded.
 */
#include "game/TargetExplode.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/Levels/Interaction/ExplodingObject.h"

void TargetExplode::CheckTrigger(engine::Collider& other) {
    if (!_explodingObject) {
        engine::Log::Warning("TargetExplode '{}': no exploding object to set off", Name());
        return;
    }
    _explodingObject->CheckTrigger(other);
}
