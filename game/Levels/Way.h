#pragma once
// A route: the stops the player character runs through in order, and the route's scenery slots.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Levels {

class Environment;
class WayPoint;

class Way : public engine::Component {
public:
    // Scene values
    /// The stops in running order; the generator trims the stops behind the last obstacle.
    std::vector<engine::Ref<WayPoint>> _points;
    /// The scenery slots of this route, in slot order.
    std::vector<engine::Ref<Environment>> _environments;

    /// Number of stops.
    int Count() const { return static_cast<int>(_points.size()); }
    /// The stop at `index`; an index outside 0..Count()-1 logs an error and gives nullptr (so
    /// does a stop whose object has been destroyed).
    WayPoint* operator[](int index) const;
    /// The stop at `index`, or nullptr outside 0..Count()-1 (or when it has been destroyed),
    /// without a log line: for callers that ask about an index that may have run off the route.
    WayPoint* At(int index) const;
    /// The stops in order, for range-for.
    const std::vector<engine::Ref<WayPoint>>& GetEnumerator() const { return _points; }
    std::vector<engine::Ref<WayPoint>>::const_iterator begin() const { return _points.begin(); }
    std::vector<engine::Ref<WayPoint>>::const_iterator end() const { return _points.end(); }

    /// Draws a variant for each scenery slot in order, activating it; the chosen numbers.
    std::vector<int> GenerateEnvironment();
    /// Selects variant ids[i] in slot i while i is below both counts; later slots stay as they are.
    void SetEnvironments(const std::vector<int>& ids);
    /// Removes trailing stops without an obstacle; a route without obstacles ends empty. The
    /// removed stops stay in the scene; only the list forgets them.
    void ClearPointsFromEndToLastEnemy();
};

}  // namespace Levels
