#pragma once
// Moves its object along a cycle of cubic Bezier curves in the x-y plane, one after the other,
// forever. Each route is an object whose first four children are its control points: start,
// first handle, end, second handle.

#include <set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace ObjectMovement {

class BezierFollow : public engine::Component {
public:
    // Scene values
    /// The routes in playing order.
    std::vector<engine::Ref<engine::Transform>> routes;

    /// The cubic Bezier point of p0..p3 at t (t is not clamped).
    static engine::Vector2 Point(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                 engine::Vector2 p3, float t);

    void Start() override;
    /// Starts the next route when none is playing.
    void Update() override;

    /// Curve parameter of the route being played.
    float TParam() const { return tParam; }
    /// Index of the route to play next.
    int RouteToGo() const { return routeToGo; }

private:
    engine::Routine GoByTheRoute(int routeNumber);
    void NextRoute();

    int routeToGo = 0;
    float tParam = 0.0f;
    engine::Vector2 objectPosition;
    float speedModifier = 0.0f;
    bool coroutineAllowed = false;
    std::set<int> m_reportedShortRoutes;
};

}  // namespace ObjectMovement
