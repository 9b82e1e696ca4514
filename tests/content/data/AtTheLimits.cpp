#include "tests/content/data/AtTheLimits.h"

#include <cmath>

#include "content/data/ContentLimits.h"

namespace ContentTest {

using content::ContentLimits;
using nlohmann::json;

namespace {

/// Eight enemies packed round a barrel whose blast reaches them all, more barrels among them, and
/// a wall of crates behind: the heaviest stop a file may ask for.
json HeaviestObstacle() {
    json o = {
        {"name", "at_the_limits"},
        {"timeToKill", 2.5},
        {"shotPoint", {0, 0.6, 0.6}},
        {"view", {{"at", {4.4, 3.4, 4.4}}, {"lookAt", {0, 0.8, -0.6}}}},
        {"clear", {{"how", "prop"}, {"note", "Every limit at once: the front barrel takes them all."}}}};
    json enemies = json::array();
    for (std::size_t i = 0; i < ContentLimits::kMaxEnemiesPerObstacle; ++i) {
        // A half ring behind the barrel, inside its blast.
        const double a =
            3.14159265 * (0.1 + 0.8 * double(i) / double(ContentLimits::kMaxEnemiesPerObstacle - 1));
        json e = {{"at", {1.8 * std::cos(a), 0, 0.6 - 1.9 * std::sin(a)}}};
        if (i == 0) {
            // A patrol at the limit of points, kept within a step of its spot.
            json walk = json::array();
            for (std::size_t k = 0; k < ContentLimits::kMaxWalkPoints; ++k)
                walk.push_back({1.8 * std::cos(a) + 0.2 * double(k % 2), 0,
                                0.6 - 1.9 * std::sin(a) - 0.1 * double(k / 2)});
            e["walk"] = walk;
        }
        enemies.push_back(e);
    }
    o["enemies"] = enemies;
    json props = json::array({{{"kind", "barrel"}, {"at", {0, 0, 0.6}}}});
    for (std::size_t i = 1; i < ContentLimits::kMaxPropsPerObstacle; ++i)
        props.push_back({{"kind", "barrel"}, {"at", {-2.0 + 1.0 * double(i - 1), 0, -2.2}}});
    o["props"] = props;
    json cover = json::array();
    for (std::size_t i = 0; i < ContentLimits::kMaxCoverPerObstacle; ++i)
        cover.push_back({{"kind", "crate"},
                         {"at", {-3.3 + 0.6 * double(i), 0, -3.4 - 0.3 * double(i % 2)}},
                         {"size", {0.5, 0.8, 0.5}}});
    o["cover"] = cover;
    return o;
}

}  // namespace

json AtTheLimits(json doc) {
    doc["obstacles"].push_back(HeaviestObstacle());
    json route = {{"name", "at the limits"}, {"theme", "street"}, {"length", 25}, {"halfWidth", 8}};
    // Every other stop holds the heaviest obstacle; the rest are runs between them.
    json stops = json::array();
    double z = 0;
    for (std::size_t i = 0; i < ContentLimits::kMaxStops; ++i) {
        const double x = (i / 2) % 2 ? 2.0 : -2.0;
        if (i % 2 == 0 && i < 6) {
            stops.push_back(
                {{"at", {x, z}}, {"obstacleAt", {-x * 1.25, z + 10}}, {"obstacle", "at_the_limits"}});
            z += 15;
        } else {
            stops.push_back({{"at", {x, z}}});
            z += 5;
        }
    }
    route["stops"] = stops;
    const char* sets[] = {"shops", "tower", "block", "corner"};
    json scenery = json::array(), windows = json::array(), decor = json::array();
    for (std::size_t i = 0; i < ContentLimits::kMaxScenerySlots; ++i)
        scenery.push_back(
            {{"set", sets[i % 4]}, {"side", i % 2 ? "right" : "left"}, {"z", -6.0 + 2.5 * double(i)}});
    for (std::size_t i = 0; i < ContentLimits::kMaxWindows; ++i)
        windows.push_back({{"side", i % 2 ? "right" : "left"}, {"z", -1.0 + 3.5 * double(i)}, {"y", 2.4}});
    for (std::size_t i = 0; i < ContentLimits::kMaxDecor; ++i)
        decor.push_back({{"kind", "car"},
                         {"at", {i % 2 ? 6.3 : -6.3, 0, 4.0 + 5.0 * double(i)}},
                         {"size", {1.8, 1.4, 3.8}}});
    route["scenery"] = scenery;
    route["windows"] = windows;
    route["decor"] = decor;
    doc["routes"][kLimitsRoute] = route;
    return doc;
}

}  // namespace ContentTest
