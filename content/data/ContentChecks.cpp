/*
 * Tests rules that tie separate parts of the level data together and reports each breach through
 * the JsonReader with the JSON path of the value at fault. CheckWholeFile hands every generator
 * band to CheckBand, then tests the plain generator values, the list sizes and each route. The
 * checks use the obstacle and route indices in the data directly, so those must already be in
 * range.
 */
#include "content/data/ContentChecks.h"

#include <string>
#include <vector>

#include "game/Levels/LevelRules.h"

namespace content {

namespace {

namespace LevelRules = Levels::LevelRules;

/// Fewest routes and obstacle templates the level rules and the generator can work with.
constexpr int kMinRoutes = 24;
constexpr int kMinObstacles = 8;

// Works out which routes the band can draw, then counts on each how many stops could take a
// generated obstacle. `p` is the band's own JSON path and prefixes every problem.
void CheckBand(JsonReader& r, const ContentData& data, const GeneratorBand& b, const std::string& p) {
    if (b.minObstacles > b.maxObstacles)
        r.Fail(p + "/minObstacles", "is above maxObstacles (" + std::to_string(b.maxObstacles) + ")");
    // A band that asks for no obstacles may have a percentage of 0; only a positive minimum needs
    // a chance above it.
    if (b.minObstacles > 0 && b.percentObstacles <= 0.0f)
        r.Fail(p + "/percentObstacles", "is 0 while minObstacles asks for generated obstacles");
    // Looks at the band's first level alone, so a list is refused even when the band runs on past
    // the levels with their own routes.
    if (!b.routes.empty() && LevelRules::PlaysOwnRoute(b.first))
        r.Fail(p + "/routes", "is given for a band from level " + std::to_string(b.first) +
                                  ", but levels 1 to " + std::to_string(LevelRules::kFixedRoutes) +
                                  " play their own routes");
    // An empty template list means all templates and counts as having an unrotated one;
    // CheckWholeFile looks at the full template list itself.
    bool anyUnrotated = b.obstacles.empty();
    for (int o : b.obstacles) anyUnrotated = anyUnrotated || !data.obstacles[std::size_t(o)].isNeedToRotate;
    // Without a list of its own a band above the hand-made levels draws the routes of the plain rule.
    std::vector<int> drawn = b.routes;
    // Tests the last level, because a band that starts among the fixed levels can still reach
    // levels that draw. With a minimum of 0 the list stays empty and the loop below does nothing.
    if (drawn.empty() && !LevelRules::PlaysOwnRoute(b.last) && b.minObstacles > 0)
        for (int i = LevelRules::kFirstDrawnRoute;
             LevelRules::IsDrawnRoute(i, static_cast<int>(data.routes.size())); ++i)
            drawn.push_back(i);
    for (int i : drawn) {
        const RouteDef& route = data.routes[std::size_t(i)];
        // `up` counts only raised stops that also generate, so taking it from `generation` can't
        // go below zero.
        int generation = 0, placed = 0, up = 0;
        for (const auto& s : route.stops) {
            generation += s.generate ? 1 : 0;
            up += s.generate && s.isUp ? 1 : 0;
            placed += s.obstacle ? 1 : 0;
        }
        // Stops raised up take no template that needs rotating.
        const int reachable = anyUnrotated ? generation : generation - up;
        // With five generation stops, two of them raised, and only templates that need rotating, 5
        // - 2 = 3 are reachable: a minimum of 3 passes and 4 is reported. The path points at the
        // band's route list if it has one, otherwise at its minimum.
        if (reachable < b.minObstacles)
            r.Fail(p + (b.routes.empty() ? "/minObstacles" : "/routes"),
                   "wants at least " + std::to_string(b.minObstacles) + " generated obstacles, but route " +
                       Quote(route.name) + " can take " + std::to_string(reachable));
        // Reached only with the band's own list, since routes are filled in above only for a
        // minimum over 0; so the path always names a list the file gives.
        if (placed == 0 && b.minObstacles == 0)
            r.Fail(p + "/routes",
                   "names " + Quote(route.name) +
                       ", which has no placed obstacle, while the band lets every stop stay empty");
    }
}

}  // namespace

void CheckWholeFile(JsonReader& r, const ContentData& data) {
    for (std::size_t i = 0; i < data.tuning.generator.bands.size(); ++i)
        CheckBand(r, data, data.tuning.generator.bands[i], "/tuning/generator/bands/" + std::to_string(i));
    const auto& g = data.tuning.generator;
    const int routes = static_cast<int>(data.routes.size());
    if (static_cast<int>(data.obstacles.size()) < kMinObstacles)
        r.Fail("/obstacles", "has " + std::to_string(data.obstacles.size()) +
                                 " templates; the generator needs at least " + std::to_string(kMinObstacles));
    if (routes < kMinRoutes)
        r.Fail("/routes",
               "has " + std::to_string(routes) + " routes; levels 1 to " +
                   std::to_string(LevelRules::kFixedRoutes) + " play routes 0 to " +
                   std::to_string(LevelRules::kFixedRoutes - 1) + " and later levels draw from route " +
                   std::to_string(LevelRules::kFirstDrawnRoute) + " to the second last, so at least " +
                   std::to_string(kMinRoutes) + " are needed");
    if (g.minObstacles > g.maxObstacles)
        r.Fail("/tuning/generator/minObstacles",
               "is above maxObstacles (" + std::to_string(g.maxObstacles) + ")");
    if (g.minObstacles > 0 && g.percentObstacles <= 0.0f)
        r.Fail("/tuning/generator/percentObstacles", "is 0 while minObstacles asks for generated obstacles");
    // Taken over every template, unlike the band's check, which looks at the band's own list.
    bool anyUnrotated = false;
    for (const auto& o : data.obstacles) anyUnrotated = anyUnrotated || !o.isNeedToRotate;
    for (int i = 0; i < routes; ++i) {
        const RouteDef& route = data.routes[static_cast<std::size_t>(i)];
        const std::string p = "/routes/" + std::to_string(i);
        int generation = 0, placed = 0;
        for (const auto& s : route.stops) {
            generation += s.generate ? 1 : 0;
            placed += s.obstacle ? 1 : 0;
        }
        const bool drawnLater = LevelRules::IsDrawnRoute(i, routes);
        // Only routes that later levels draw must meet the plain minimum; a route with exactly
        // that many generation stops passes.
        if (drawnLater && generation < g.minObstacles)
            r.Fail(p + "/stops",
                   "has " + std::to_string(generation) + " generation stops, but levels above " +
                       std::to_string(g.startLevelCount) + " may draw this route and want at least " +
                       std::to_string(g.minObstacles) + " generated obstacles");
        // A route whose every stop may stay empty would be won the moment the level starts.
        if (placed == 0 && (g.minObstacles == 0 || generation == 0 || LevelRules::IsOwnRoute(i)))
            r.Fail(p + "/stops",
                   "has no placed obstacle, so a level on it can come out without a single enemy");
        // Applies to every raised stop, whether or not it generates.
        for (std::size_t s = 0; s < route.stops.size(); ++s) {
            if (route.stops[s].isUp && !anyUnrotated)
                r.Fail(p + "/stops/" + std::to_string(s) + "/isUp",
                       "is set, but every template needs rotating, so nothing can ever be generated here");
        }
    }
    // Takes the largest count over all routes. Three placed obstacles with enemies and five
    // generation stops give 3 + 5 = 8 where the draw is unbounded, which still fits; a sixth
    // generation stop would be reported.
    if (data.MaxEnemyStops() > 8)
        r.Fail("/routes", "allow levels with " + std::to_string(data.MaxEnemyStops()) +
                              " stops with enemies; the progress bar has room for 8");
}

}  // namespace content
