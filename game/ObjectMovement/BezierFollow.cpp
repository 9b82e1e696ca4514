/*
 * Plays the routes with one coroutine at a time, using coroutineAllowed as the gate. Update starts
 * GoByTheRoute while the gate is open; the routine closes it, advances tParam once a frame and
 * moves the object. At the end NextRoute resets tParam and steps the index before the gate
 * reopens, so the next start sees a fresh state.
 */
#include "game/ObjectMovement/BezierFollow.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ObjectMovement {

namespace {

constexpr float kSpeedModifier = 1.5f;
constexpr int kControlPoints = 4;

engine::Vector2 XY(const engine::Transform* t) {
    const engine::Vector3 p = t->Position();
    return {p.x, p.y};
}

}  // namespace

// The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
engine::Vector2 BezierFollow::Point(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                    engine::Vector2 p3, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

void BezierFollow::Start() {
    routeToGo = 0;
    tParam = 0.0f;
    speedModifier = kSpeedModifier;
    coroutineAllowed = true;
}

void BezierFollow::Update() {
    if (coroutineAllowed && !routes.empty()) StartCoroutine(GoByTheRoute(routeToGo));
}

void BezierFollow::NextRoute() {
    tParam = 0.0f;
    routeToGo += 1;
    // Wraps to the first route: with three routes the index runs 0, 1, 2, 0.
    if (routeToGo > static_cast<int>(routes.size()) - 1) routeToGo = 0;
}

engine::Routine BezierFollow::GoByTheRoute(int routeNumber) {
    coroutineAllowed = false;
    engine::Transform* route = routeNumber >= 0 && routeNumber < static_cast<int>(routes.size())
                                   ? routes[static_cast<std::size_t>(routeNumber)].Get()
                                   : nullptr;
    if (!route || route->ChildCount() < kControlPoints) {
        // insert reports false for an index already in the set, so a bad route is logged once and
        // not on every cycle.
        if (m_reportedShortRoutes.insert(routeNumber).second)
            engine::Log::Warning("BezierFollow '{}': route {} {}; it is skipped", Name(), routeNumber,
                                 route ? "has fewer than four control points" : "is missing");
        NextRoute();
        coroutineAllowed = true;
        co_return;
    }
    // The end point is the third child and the second handle the fourth. Read once: moving the
    // children later does not bend the route being played.
    const engine::Vector2 p0 = XY(route->GetChild(0));
    const engine::Vector2 p1 = XY(route->GetChild(1));
    const engine::Vector2 p2 = XY(route->GetChild(3));
    const engine::Vector2 p3 = XY(route->GetChild(2));
    while (tParam < 1.0f) {
        // At 1.5 per second a route lasts about 0.67 seconds, whatever its length. The step comes
        // before the point, so the last one may pass 1: 0.99 plus 0.016 * 1.5 gives 1.014,
        // slightly beyond the end point.
        tParam += engine::Time::DeltaTime() * speedModifier;
        objectPosition = Point(p0, p1, p2, p3, tParam);
        transform().SetPosition({objectPosition.x, objectPosition.y, 0.0f});
        co_await engine::WaitForEndOfFrame{};
    }
    NextRoute();
    coroutineAllowed = true;
}

}  // namespace ObjectMovement
