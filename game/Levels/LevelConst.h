#pragma once
// Distance thresholds shared by the movement and the bullet code; one per scene.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Levels {

class LevelConst : public engine::Component {
public:
    /// The scene's instance; empty before its Awake and once its scene is gone.
    static inline engine::Ref<LevelConst> Instance;

    // Scene values
    float _distToTarget = 0.0f;
    float _minDistToRotate = 0.0f;
    float _minDistToMove = 0.0f;
    float _maxDistToPlayer = 0.0f;

    /// Instance rule: a second one destroys itself.
    void Awake() override;

    /// Scene units at which the bullet counts as having reached its target.
    float DistToTarget() const { return _distToTarget; }
    /// Degrees below which a character's turn counts as finished.
    float MinDistToRotate() const { return _minDistToRotate; }
    /// Scene units below which a character's move counts as arrived.
    float MinDistToMove() const { return _minDistToMove; }
    /// Scene units beyond which the bullet counts as clear of the player character.
    float MaxDistToPlayer() const { return _maxDistToPlayer; }
};

}  // namespace Levels
