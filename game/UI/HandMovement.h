#pragma once
// A hint hand moving to PointA then to PointB, one second a leg, over and over. The points'
// positions are read once, when the loop is built at start.

#include "engine/anim/Sequence.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace UI {

class HandMovement : public engine::Component {
public:
    // Scene values
    engine::Ref<engine::Transform> PointA;
    engine::Ref<engine::Transform> PointB;

    /// Builds the endless two-leg loop (logged and skipped when a point is missing).
    void Start() override;

private:
    engine::Sequence m_loop;
};

}  // namespace UI
