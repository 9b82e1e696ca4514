/*
 * Compares the length of each list in the level data with its limit and gathers one problem for
 * each list that is too long. Check walks the file's lists, then those of each obstacle and route,
 * and passes every length to a Counter, which writes the message. Only lengths are read, so
 * indices stored in the data need not be valid here.
 */
#include "content/data/ContentLimits.h"

#include <string>

#include "content/data/ContentLoader.h"

namespace content {

namespace {

// Appends to the caller's vector through a reference, so that vector must outlive the counter.
class Counter {
public:
    explicit Counter(std::vector<ContentProblem>& out) : m_out(out) {}

    // A list exactly at its limit passes: 256 routes are accepted, while 257 give "has 257 routes;
    // at most 256 fit a phone".
    void List(const std::string& path, std::size_t count, std::size_t limit, const char* what) {
        if (count <= limit) return;
        m_out.push_back({path, "has " + std::to_string(count) + " " + what + "; at most " +
                                   std::to_string(limit) + " fit a phone"});
    }

private:
    std::vector<ContentProblem>& m_out;
};

}  // namespace

std::vector<ContentProblem> ContentLimits::Check(const ContentData& data) {
    std::vector<ContentProblem> problems;
    Counter c(problems);
    c.List("/routes", data.routes.size(), kMaxRoutes, "routes");
    c.List("/obstacles", data.obstacles.size(), kMaxObstacles, "obstacle templates");
    c.List("/scenerySets", data.scenerySets.size(), kMaxScenerySets, "scenery sets");
    c.List("/wallColors", data.wallColors.size(), kMaxWallColors, "wall colours");
    for (std::size_t i = 0; i < data.obstacles.size(); ++i) {
        const ObstacleDef& o = data.obstacles[i];
        const std::string p = "/obstacles/" + std::to_string(i);
        c.List(p + "/enemies", o.enemies.size(), kMaxEnemiesPerObstacle, "enemies");
        c.List(p + "/props", o.props.size(), kMaxPropsPerObstacle, "props");
        c.List(p + "/cover", o.cover.size(), kMaxCoverPerObstacle, "cover pieces");
        c.List(p + "/clear/path", o.clear.path.size(), kMaxClearPathPoints, "path points");
        // Stops at the enemy limit, so a template with ten enemies gets one problem for the count
        // and at most eight more for walks.
        for (std::size_t e = 0; e < o.enemies.size() && e < kMaxEnemiesPerObstacle; ++e)
            c.List(p + "/enemies/" + std::to_string(e) + "/walk", o.enemies[e].walk.size(), kMaxWalkPoints,
                   "walk points");
    }
    for (std::size_t i = 0; i < data.routes.size(); ++i) {
        const RouteDef& r = data.routes[i];
        const std::string p = "/routes/" + std::to_string(i);
        c.List(p + "/stops", r.stops.size(), kMaxStops, "stops");
        c.List(p + "/scenery", r.scenery.size(), kMaxScenerySlots, "scenery slots");
        c.List(p + "/windows", r.windows.size(), kMaxWindows, "windows");
        c.List(p + "/decor", r.decor.size(), kMaxDecor, "decor pieces");
    }
    return problems;
}

}  // namespace content
