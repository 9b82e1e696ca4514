#pragma once
// A hit volume on an explosive prop: anything that enters it sets the prop off.

#include "engine/core/Ref.h"
#include "game/Target.h"

namespace Levels::Interaction {
class ExplodingObject;
}

class TargetExplode : public Target {
public:
    // Scene values
    engine::Ref<Levels::Interaction::ExplodingObject> _explodingObject;

protected:
    /// Sets off _explodingObject whatever entered (bullets of either side, blasts, bodies).
    void CheckTrigger(engine::Collider& other) override;
};
