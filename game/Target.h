#pragma once
// A hit volume on an enemy's body part: it passes every contact to its enemy and knocks the part
// away when the player's bullet passes through an already released ragdoll.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace Players {
class Enemy;
}

class Target : public engine::Component {
public:
    // Scene values
    /// The enemy this volume belongs to (may be empty on an explosive's volume).
    engine::Ref<Players::Enemy> _Enemy;

    /// Looks up the volume's own physics body and makes it kinematic.
    void Start() override;
    /// Hands the contact to CheckTrigger.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    /// A player's bullet pushes the part (impulse 40, horizontally away from the bullet) and goes
    /// on to the enemy; an enemy's bullet is ignored; any other contact goes to the enemy.
    virtual void CheckTrigger(engine::Collider& other);

private:
    engine::Ref<engine::Rigidbody> _rb;
};
