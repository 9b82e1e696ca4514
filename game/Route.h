#pragma once
// Draws a Bezier route and its handles as guides; no effect on the running game. For the guide to
// match what BezierFollow plays, list the route's children in the order 0, 1, 3, 2.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Route : public engine::Component {
public:
    // Scene values
    /// The guide's control points P0, P1, P2, P3.
    std::array<engine::Ref<engine::Transform>, 4> _controlPoints;

    /// 20 spheres along the curve (t = 0, 0.05, .. accumulated in single precision while t <= 1)
    /// and the lines P0-P1 and P2-P3, at z = 0. Missing control points: nothing is drawn.
    void OnDrawGizmos() override;

private:
    engine::Vector2 gizmosPosition;
};
