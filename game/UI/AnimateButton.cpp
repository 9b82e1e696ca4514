/*
 * Builds one looping scale sequence at start and keeps it in m_pulse, provided the state is Scale
 * and an object is set.
 */
#include "game/UI/AnimateButton.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"

namespace UI {

namespace {
constexpr float kPulseScale = 1.1f;
constexpr float kPulseLeg = 0.5f;
}  // namespace

void AnimateButton::Start() {
    if (_state != AnimationState::Scale) return;  // only the pulse exists
    if (!obj) {
        engine::Log::Warning("AnimateButton '{}': no object to pulse", Name());
        return;
    }
    engine::Transform& target = obj->transform();
    m_pulse = engine::Sequence::Create()
                  .Append(engine::Tween::Scale(target, kPulseScale, kPulseLeg))
                  .Append(engine::Tween::Scale(target, 1.0f, kPulseLeg))
                  .SetLoops(-1)
                  .SetTarget(*obj);
}

}  // namespace UI
