#include "app/autoplay/plan/ShotPlan.h"

#include <algorithm>

namespace app::autoplay {

Guidance::Guidance(ShotPlan plan, engine::Vector3 start)
    : m_plan(std::move(plan)), m_start(start), m_legStart(start) {}

engine::Vector3 Guidance::Aim(engine::Vector3 position, const Resolver& resolve) {
    const std::vector<PlanPoint>& points = m_plan.points;
    if (points.empty()) return position + m_direction * m_plan.lookahead;
    for (;;) {
        const engine::Vector3 a = m_leg == 0 ? m_plan.anchor.value_or(m_start) : m_legStart;
        const bool last = m_leg + 1 >= points.size();
        const std::optional<engine::Vector3> end = resolve(points[m_leg], position);
        if (!end) {
            if (!last) {
                // Its goal is down already: the next leg starts here.
                m_legStart = position;
                ++m_leg;
                continue;
            }
            // Nothing left to aim at: straight on along the last leg.
            return position + m_direction * std::max(m_plan.lookahead, 1.0f);
        }
        const engine::Vector3 leg = *end - a;
        const float length = leg.Magnitude();
        const engine::Vector3 u = length > 1e-5f ? leg / length : (*end - position).Normalized();
        if (u.SqrMagnitude() > 0.0f) m_direction = u;
        const float s = engine::Vector3::Dot(position - a, u);
        // A way point (not a goal) only has to be rounded, not hit: near enough is passed.
        const bool rounded = !points[m_leg].IsGoal() && (*end - position).Magnitude() < kWayPointReach;
        if (!last && (s >= length || rounded)) {
            m_legStart = *end;
            ++m_leg;
            continue;
        }
        const float along = std::max(s, 0.0f) + m_plan.lookahead;
        // Legs before the last are flown to their end; the last runs on past it.
        return a + u * (last ? along : std::min(along, length));
    }
}

}  // namespace app::autoplay
