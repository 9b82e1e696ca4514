#pragma once
// The routes of the level scene: each route's stops (Way and WayPoints), its placed obstacles,
// and its world: the street or rooftop floor, the scenery slots with their variants, the lit
// windows and the fixed dressing. Everything visual is built only when the route is played.

#include <vector>

#include "content/data/ContentData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Levels {
class Way;
}

namespace content {

struct RouteParts {
    engine::Ref<Levels::Way> way;
    /// The route's world, inactive until the route is played.
    engine::Ref<engine::GameObject> decor;
    /// The route's optional windows, in the content file's order.
    std::vector<engine::Ref<engine::GameObject>> windows;
};

class World {
public:
    /// Routes stand this far apart along x, so no route's world reaches another's.
    static constexpr float kRouteSpacing = 220.0f;
    /// Where the front of every scenery slot stands, seen from the route's centre line.
    static float SlotLine(const RouteDef& route) { return route.halfWidth + 0.5f; }

    /// Route `index` of `data`, at its place in the scene.
    static RouteParts Route(int index, const ContentData& data);
    /// The route's world origin.
    static engine::Vector3 Origin(int index) {
        return {kRouteSpacing * static_cast<float>(index), 0.0f, 0.0f};
    }
    /// The far end of the route's floor along z (route frame).
    static float FloorEnd(const RouteDef& route);
};

}  // namespace content
