#include "content/data/ContentData.h"

#include <algorithm>

#include "game/Levels/LevelRules.h"

namespace content {

int ContentData::FindObstacle(const std::string& name) const {
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        if (obstacles[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int ContentData::MaxEnemyStops(int route) const {
    namespace LevelRules = Levels::LevelRules;
    if (route < 0 || route >= static_cast<int>(routes.size())) return 0;
    const RouteDef& r = routes[static_cast<std::size_t>(route)];
    int placed = 0, generation = 0;
    for (const auto& s : r.stops) {
        if (s.obstacle && !obstacles[static_cast<std::size_t>(*s.obstacle)].enemies.empty()) ++placed;
        if (s.generate) ++generation;
    }
    const auto& g = tuning.generator;
    int mostGenerated = g.maxObstacles;
    for (const GeneratorBand& b : g.bands) mostGenerated = std::max(mostGenerated, b.maxObstacles);
    // Played at its own level (routes 0..19) the first draw is taken as it comes when that level is
    // within startLevelCount; drawn later the generator keeps within maxObstacles.
    const bool unboundedUse =
        LevelRules::IsOwnRoute(route) && !LevelRules::IsBoundedDraw(route + 1, g.startLevelCount);
    const int generated = unboundedUse ? generation : std::min(generation, mostGenerated);
    return placed + generated;
}

int ContentData::MaxEnemyStops() const {
    int most = 0;
    for (int i = 0; i < static_cast<int>(routes.size()); ++i) most = std::max(most, MaxEnemyStops(i));
    return most;
}

}  // namespace content
