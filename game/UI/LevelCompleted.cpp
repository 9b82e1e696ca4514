/*
 * Moves the ribbon once, at start, with a single linear tween.
 */
#include "game/UI/LevelCompleted.h"

#include "engine/core/Log.h"

namespace UI {

namespace {
constexpr float kSlideTime = 0.6f;
}  // namespace

void LevelCompleted::Start() {
    if (!LC_Ribbon || !_toPos) {
        engine::Log::Warning("LevelCompleted '{}': the ribbon or its end point is missing; no slide", Name());
        return;
    }
    // The height is a world position, so MoveY is used without the local flag.
    m_slide = engine::Tween::MoveY(LC_Ribbon->transform(), _toPos->Position().y, kSlideTime)
                  .SetEase(engine::Ease::Linear);
}

}  // namespace UI
