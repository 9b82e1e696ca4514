/*
 * Chains two linear moves of the object's own transform into one endless sequence.
 */
#include "game/UI/HandMovement.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"

namespace UI {

namespace {
constexpr float kLegTime = 1.0f;
}  // namespace

void HandMovement::Start() {
    if (!PointA || !PointB) {
        engine::Log::Warning("HandMovement '{}': PointA or PointB is missing; the hand stays still", Name());
        return;
    }
    engine::Transform& self = transform();
    // Both legs last kLegTime whatever their length, so points set farther apart make the hand
    // move faster, not longer.
    m_loop =
        engine::Sequence::Create()
            .Append(engine::Tween::Move(self, PointA->Position(), kLegTime).SetEase(engine::Ease::Linear))
            .Append(engine::Tween::Move(self, PointB->Position(), kLegTime).SetEase(engine::Ease::Linear))
            .SetLoops(-1)
            .SetTarget(gameObject());
}

}  // namespace UI
