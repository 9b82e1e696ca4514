/*
 * Runs a one-shot slide and an endless pulse side by side on the button's own transform.
 */
#include "game/UI/ButtonMovement.h"

namespace UI {

namespace {
constexpr float kRestY = -80.0f;
constexpr float kSlideTime = 1.0f;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseLeg = 0.35f;
}  // namespace

void ButtonMovement::Start() {
    engine::Transform& self = transform();
    // The slide changes only position and the pulse only scale, so both can run on one transform.
    m_slide = engine::Tween::MoveY(self, kRestY, kSlideTime, /*local=*/true).SetEase(engine::Ease::Linear);
    m_pulse = engine::Sequence::Create()
                  .Append(engine::Tween::Scale(self, kPulseScale, kPulseLeg))
                  .Append(engine::Tween::Scale(self, 1.0f, kPulseLeg))
                  .SetLoops(-1)
                  .SetTarget(gameObject());
}

}  // namespace UI
