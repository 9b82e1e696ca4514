#pragma once
// A hint arrow bobbing 1.25 units up and down, one second a leg, until the first touch, which
// destroys its object (and the tween with it).

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"

class moveArrow : public engine::Component {
public:
    /// Sign of the next leg before it is negated; the first leg therefore goes up.
    int direction = -1;

    /// Starts the first leg.
    void Start() override;
    /// Destroys the object on the frame the primary pointer goes down.
    void Update() override;

private:
    /// Negates direction and tweens to the current position + up * direction * 1.25 over 1 s.
    void Move();

    engine::Tween m_leg;
};
