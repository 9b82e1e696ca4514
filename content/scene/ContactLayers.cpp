/*
 * Makes the enemy-sense layer ignore contacts with every layer, itself included, except the shot
 * layer.
 */
#include "content/scene/ContactLayers.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace content {

void ContactLayers::Apply() {
    for (int layer = 0; layer < engine::Collider::kLayerCount; ++layer)
        engine::Physics::IgnoreLayerContacts(kEnemySense, layer, layer != kShots);
}

}  // namespace content
