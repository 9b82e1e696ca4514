#pragma once
// Which route a level plays and when its generated obstacles are held within bounds: the rules
// the level generator plays by and the content loader checks the designers' file against.
//
//   level 1..kFixedRoutes          route level - 1, the designers' own order
//   later levels                   a route drawn from kFirstDrawnRoute up to the second last
//   levels above startLevelCount   obstacles redrawn until their count lies in [min, max]

#include "game/SaturatingInt.h"

namespace Levels::LevelRules {

/// Levels 1 to kFixedRoutes play routes 0 to kFixedRoutes - 1, one each, in order.
inline constexpr int kFixedRoutes = 20;
/// Levels above kFixedRoutes draw a route from this index up to the second last (the last route
/// is never drawn).
inline constexpr int kFirstDrawnRoute = 6;

/// Level `level` plays the route of its own number rather than a drawn one.
constexpr bool PlaysOwnRoute(int level) {
    return level <= kFixedRoutes;
}

/// Route `route` is the own route of a level (of level route + 1).
constexpr bool IsOwnRoute(int route) {
    return route < kFixedRoutes;
}

/// The route a level that plays its own route plays: level 1 plays route 0.
constexpr int OwnRoute(int level) {
    return Saturating::Sub(level, 1);
}

/// The end (exclusive) of the routes later levels draw from, of `routeCount` routes.
constexpr int DrawnRoutesEnd(int routeCount) {
    return routeCount - 1;
}

/// Route `route` of `routeCount` may be drawn by a level above kFixedRoutes.
constexpr bool IsDrawnRoute(int route, int routeCount) {
    return route >= kFirstDrawnRoute && route < DrawnRoutesEnd(routeCount);
}

/// Level `level` keeps its generated obstacles within the bounds; levels up to and including
/// `startLevelCount` take the first draw as it comes.
constexpr bool IsBoundedDraw(int level, int startLevelCount) {
    return level > startLevelCount;
}

/// How many obstacles `placed` lies outside [min, max]; 0 within them.
constexpr int BoundsMiss(int placed, int min, int max) {
    return placed < min ? min - placed : (placed > max ? placed - max : 0);
}

}  // namespace Levels::LevelRules
