#pragma once
// Explosive props for test scenes: an ExplodingObject on an object tagged "Explode" carrying its
// (disabled) blast trigger and mesh, an inactive blast effect, and a solid hit volume on a
// kinematic body with a TargetExplode. Call inside a scene build; put the prop under an obstacle
// to tie its highlight to that obstacle's enemies.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace Levels::Interaction {
class ExplodingObject;
}

class TargetExplode;

namespace GameTest {

struct PropOptions {
    float strong = 50.0f;
    float timeToUnActive = 2.0f;
    /// Radius of the blast trigger.
    float blastRadius = 3.0f;
    /// Radius of the hit volume.
    float volumeRadius = 0.4f;
};

struct PropParts {
    engine::Ref<Levels::Interaction::ExplodingObject> prop;
    engine::Ref<TargetExplode> volume;
    engine::Ref<engine::Collider> trigger;
    engine::Ref<engine::GameObject> detonator;
    engine::Ref<engine::MeshRenderer> mesh;
};

/// A prop at `localPosition` under `parent` (the scene root when nullptr).
PropParts AddProp(engine::Transform* parent, engine::Vector3 localPosition, const PropOptions& options = {});

}  // namespace GameTest
