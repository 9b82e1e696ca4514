#pragma once
// Drives the win screen's level pointer (LevelPointerSlider): each time the screen shows, the
// pointer steps once for every level of the current run of five up to the one just won, a step
// every `interval` seconds, so the bar fills as the player watches and is full after every fifth
// level.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelPointerSlider;

namespace content {

class StepPointerOnEnable : public engine::Component {
public:
    /// Levels a full bar stands for (the pointer's points plus one).
    static constexpr int kLevelsPerBar = 5;

    engine::Ref<LevelPointerSlider> pointer;
    /// Seconds of game time before the first step and between steps.
    float interval = 0.25f;

    /// Schedules the steps through the pointer's "Step" (by name, as a scene binding does).
    void OnEnable() override;
};

}  // namespace content
