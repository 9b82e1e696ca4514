/*
 * Builds an explosive prop as a small tree: a root with the ExplodingObject, blast trigger and
 * mesh, plus a detonator child and a hit volume child. The links run both ways, since the root
 * holds its trigger, mesh and detonator while the volume's TargetExplode points back to the root's
 * ExplodingObject.
 */
#include "tests/game/support/PropKit.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/TargetExplode.h"

namespace GameTest {

PropParts AddProp(engine::Transform* parent, engine::Vector3 localPosition, const PropOptions& options) {
    // Counts across the whole process and is never reset, so a prop's number depends on what ran
    // earlier. Find props through PropParts, not by name.
    static int count = 0;
    engine::BuildScope scope;
    engine::GameObject& root = engine::GameObject::Create("Prop " + std::to_string(count++), parent);
    root.SetTag(Constants::Tags::EXPLODE);
    root.transform().SetLocalPosition(localPosition);

    auto& prop = root.AddComponent<Levels::Interaction::ExplodingObject>();
    prop._strong = options.strong;
    prop._timeToUnActive = options.timeToUnActive;
    auto& blast = root.AddComponent<engine::SphereCollider>();
    blast.SetIsTrigger(true);
    blast.SetRadius(options.blastRadius);
    blast.SetEnabled(false);
    prop._trigger = &blast;
    auto& mesh = root.AddComponent<engine::MeshRenderer>();
    prop._meshRenderer = &mesh;

    engine::GameObject& detonator = engine::GameObject::Create("Detonator", &root.transform());
    detonator.SetActive(false);
    prop._detonator = &detonator;

    engine::GameObject& volumeObject = engine::GameObject::Create("Volume", &root.transform());
    auto& sphere = volumeObject.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(options.volumeRadius);
    // Kinematic, so forces and contacts don't push the volume away from its prop.
    volumeObject.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    auto& volume = volumeObject.AddComponent<TargetExplode>();
    volume._explodingObject = &prop;

    PropParts parts;
    parts.prop = &prop;
    parts.volume = &volume;
    parts.trigger = &blast;
    parts.detonator = &detonator;
    parts.mesh = &mesh;
    return parts;
}

}  // namespace GameTest
