#pragma once
// A hint arrow shuttling between two points while its target object is active. When the target
// goes inactive the arrow starts no new leg and hides its own object the next frame; enabling it
// again starts over with the leg to the end point.

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Tutorial {

class ArrowTutorial : public engine::Component {
public:
    // Scene values
    /// The object whose activity keeps the arrow going.
    engine::Ref<engine::GameObject> _target;
    engine::Ref<engine::Transform> _startPoint;
    engine::Ref<engine::Transform> _endPoint;
    /// Seconds a leg lasts.
    float _timeMove = 0.0f;

    /// Starts the leg to the end point.
    void OnEnable() override;
    /// Hides the arrow's own object once _target is inactive.
    void Update() override;
    /// Ends the running leg, so a later enabling never runs two shuttles at once.
    void OnDisable() override;

private:
    void MoveToEnd();
    void MoveToStart();
    /// One leg toward `point` (world position read now), then `next`; nothing when the target is
    /// inactive or the point missing.
    void Leg(const engine::Ref<engine::Transform>& point, void (ArrowTutorial::*next)());
    bool TargetActive() const;

    engine::Tween m_leg;
};

}  // namespace Tutorial
