/*
 * Keeps a route's stops and scenery slots, looks stops up by index, and trims the tail of the
 * list. The ids that GenerateEnvironment returns line up with the slots, so SetEnvironments can
 * apply the same list again later.
 */
#include "game/Levels/Way.h"

#include "engine/core/Log.h"
#include "game/Levels/Environment.h"
#include "game/Levels/WayPoint.h"

namespace Levels {

WayPoint* Way::operator[](int index) const {
    if (index < 0 || index >= Count()) {
        engine::Log::Error("Way '{}': stop {} is out of range (the route has {} stops)", Name(), index,
                           Count());
        return nullptr;
    }
    return _points[static_cast<std::size_t>(index)].Get();
}

WayPoint* Way::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return _points[static_cast<std::size_t>(index)].Get();
}

std::vector<int> Way::GenerateEnvironment() {
    std::vector<int> ids;
    ids.reserve(_environments.size());
    for (const auto& slot : _environments) {
        if (!slot) {
            engine::Log::Error("Way '{}': a scenery slot is missing; variant 0 is recorded for it", Name());
            // Holds the place of the missing slot; without it every later id would move one slot
            // forward.
            ids.push_back(0);
            continue;
        }
        ids.push_back(slot->GenerateEnvironment());
    }
    return ids;
}

void Way::SetEnvironments(const std::vector<int>& ids) {
    for (std::size_t i = 0; i < ids.size() && i < _environments.size(); ++i) {
        if (Environment* slot = _environments[i].Get()) slot->SelectEnvironment(ids[i]);
    }
}

void Way::ClearPointsFromEndToLastEnemy() {
    // A destroyed stop is dropped like one without an obstacle. For plain, obstacle, plain, plain
    // the last two go and Count() falls from 4 to 2.
    while (!_points.empty()) {
        WayPoint* last = _points.back().Get();
        if (last && last->IsObstacle()) break;
        _points.pop_back();
    }
}

}  // namespace Levels
