#pragma once
// Starts a group of particle effects (Other::ParticleArray) together each time its object is
// switched on: the bursts that greet the win screen.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Other {
class ParticleArray;
}

namespace content {

class PlayArrayOnEnable : public engine::Component {
public:
    engine::Ref<Other::ParticleArray> effects;
    /// PLay() on the group; nothing (logged) without one.
    void OnEnable() override;
};

}  // namespace content
