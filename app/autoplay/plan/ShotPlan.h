#pragma once
// A shot the bot means to fly: the points the bullet should pass, in order, each a fixed place
// or a goal (an enemy's body or head, a prop's hit volume) that is met where it will be when the
// bullet gets there; optionally an anchor that puts the first leg on the line from the anchor
// through the first point (a line through several enemies); and how far ahead the bullet looks
// along a leg. Guidance turns it, frame by frame, into the point to aim at.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Levels::Interaction {
class ExplodingObject;
}
namespace Players {
class Enemy;
}

namespace app::autoplay {

struct PlanPoint {
    engine::Vector3 fixed;
    engine::Ref<Players::Enemy> enemy;
    engine::Ref<Levels::Interaction::ExplodingObject> prop;
    bool head = false;
    bool IsGoal() const { return static_cast<bool>(enemy) || static_cast<bool>(prop); }
};

struct ShotPlan {
    /// A short description for the trace: "line e0-e2", "path e1,e0", "prop p0", "miss".
    std::string label;
    std::optional<engine::Vector3> anchor;
    std::vector<PlanPoint> points;
    /// How far ahead along its leg the bullet aims, world units.
    float lookahead = 1.5f;
    /// Fired into the sky on purpose.
    bool miss = false;
};

/// Follows a plan's legs: the aim point for where the bullet is.
class Guidance {
public:
    /// A way point counts as passed this near (world units).
    static constexpr float kWayPointReach = 0.8f;

    /// Where a point is when the bullet, now at `from`, gets there; nothing once its goal is
    /// down (or gone).
    using Resolver =
        std::function<std::optional<engine::Vector3>(const PlanPoint& point, engine::Vector3 from)>;

    Guidance() = default;
    Guidance(ShotPlan plan, engine::Vector3 start);

    /// The aim point for a bullet at `position`; moves on to the next leg once the current one's
    /// end is passed or its goal is down.
    engine::Vector3 Aim(engine::Vector3 position, const Resolver& resolve);
    const ShotPlan& Plan() const { return m_plan; }
    std::size_t Leg() const { return m_leg; }

private:
    ShotPlan m_plan;
    engine::Vector3 m_start;
    std::size_t m_leg = 0;
    engine::Vector3 m_legStart;
    engine::Vector3 m_direction;
};

}  // namespace app::autoplay
