#pragma once
// Stand-ins for what touches a character in the tests: a collider with a tag at a point, taken out
// of the physics world so that only the test's own call delivers it.

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/SphereCollider.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Bullet.h"

namespace CharacterTest {

/// A collider tagged `tag` at `at`. A "Bullet" carries a (switched off) Bullet of the player or
/// of an enemy; an "Explode" carries an ExplodingObject of strength 50.
inline engine::Collider& Contact(const std::string& tag, engine::Vector3 at, bool playerBullet = true) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Contact " + tag);
    go.SetTag(tag);
    go.transform().SetPosition(at);
    if (tag == Constants::Tags::BULLET) {
        auto& bullet = go.AddComponent<Players::Bullet>();
        bullet.IsPlayer = playerBullet;
        bullet.SetEnabled(false);
    } else if (tag == Constants::Tags::EXPLODE) {
        go.AddComponent<Levels::Interaction::ExplodingObject>()._strong = 50.0f;
    }
    auto& collider = go.AddComponent<engine::SphereCollider>();
    collider.SetIsTrigger(true);
    collider.SetRadius(0.05f);
    collider.SetEnabled(false);
    return collider;
}

/// Delivers a trigger contact the way the physics world does (through the engine's hook).
inline void Touch(engine::Component& receiver, engine::Collider& other) {
    static_cast<engine::Component&>(receiver).OnTriggerEnter(other);
}

}  // namespace CharacterTest
