#pragma once
// The first level's pointers at its first target: a yellow arrow bobbing over the first enemy
// of the first stop with enemies until the player first touches the screen, and a ring of
// sparkles at its feet until the first shot. Built under the decor of the first level's route,
// so no other level shows them; placed over the enemy when the scene starts, once the level
// generator has filled the stops.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace content {

class FirstTargetMarks : public engine::Component {
public:
    /// Builds the marks (arrow, sparkles) as children of `parent`, inactive until placed.
    static FirstTargetMarks& Build(engine::Transform& parent);

    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::GameObject> sparkles;

    /// Puts the marks over the first enemy of the played route and shows them; without one
    /// (logged) they stay hidden.
    void Start() override;
};

}  // namespace content
