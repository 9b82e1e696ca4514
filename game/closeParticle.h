#pragma once
// Hides its scene object at the player character's first shot after it started, and only then:
// enabling the object again later does not subscribe it again.

#include "engine/core/Component.h"

class closeParticle : public engine::Component {
public:
    /// Subscribes Close to Player::Instance's Shoot (logged and skipped without a player).
    void Start() override;

private:
    /// Unsubscribes itself and deactivates this component's object.
    void Close();
};
