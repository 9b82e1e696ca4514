#pragma once
// Throws what a barrel's blast has just killed. The game pushes a caught character's main body,
// which draws nothing; the ragdoll parts that draw it are let go by the same contact. Put on the
// blast's effect object: when it appears, this waits for the blast's contacts to release the
// ragdolls, then gives every free body within reach a kick away from (and up off) the barrel.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace content {

class BlastThrow : public engine::Component {
public:
    /// Reach of the kick (the blast's radius and a little).
    float radius = 3.5f;
    /// Speed given at the blast's centre, falling off to nothing at `radius` (m/s).
    float speed = 7.0f;
    void OnEnable() override;

private:
    engine::Routine Throw();
};

}  // namespace content
