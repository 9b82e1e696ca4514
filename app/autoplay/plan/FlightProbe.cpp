/*
 * Answers what a bullet meets along a straight stretch and what a prop's blast reaches, both from
 * contact shapes taken once in the constructor. Sweep tests each shape and cuts the sorted result
 * at the first stopping contact. Blast follows chains of props and remembers each answer by prop
 * index.
 */
#include "app/autoplay/plan/FlightProbe.h"

#include <algorithm>
#include <cmath>

namespace app::autoplay {

// The survey is kept by reference, so it must outlive the probe.
FlightProbe::FlightProbe(const StopSurvey& survey) : m_survey(survey), m_entries(TakeContactShapes(survey)) {}

std::vector<Contact> FlightProbe::Sweep(engine::Vector3 from, engine::Vector3 to, float seconds,
                                        float margin) const {
    std::vector<Contact> out;
    const engine::Vector3 d = to - from;
    const float length = d.Magnitude();
    // Too short to have a usable direction; dividing by a zero length would spoil every later
    // test.
    if (length <= 1e-6f) return out;
    const engine::Vector3 dir = d / length;
    const float r = m_survey.bulletRadius;
    std::map<int, engine::Vector3> shifts;
    for (const Entry& e : m_entries) {
        engine::Vector3 a = from, b = to;
        if (e.mover >= 0) {
            // Seen from the enemy, which has moved on by then.
            auto it = shifts.find(e.mover);
            if (it == shifts.end())
                it = shifts.emplace(e.mover, m_survey.enemies[std::size_t(e.mover)].Offset(seconds)).first;
            // Moving the stretch back by the enemy's offset equals moving the shape forward, and
            // leaves direction and length unchanged.
            a = a - it->second;
            b = b - it->second;
        }
        // With a margin of 0.1, a fly-through volume shrinks by 0.1, or 0.2 on a moving enemy; a
        // solid one grows by the bullet's radius.
        const float grow = e.contact.passes ? -margin * (e.mover >= 0 ? 2.0f : 1.0f) : r;
        const float reach = std::max(grow, 0.0f);
        // A cheap box test that skips shapes the stretch cannot touch before the exact one.
        if (std::max(a.x, b.x) + reach < e.shape.boundsMin.x ||
            std::min(a.x, b.x) - reach > e.shape.boundsMax.x ||
            std::max(a.y, b.y) + reach < e.shape.boundsMin.y ||
            std::min(a.y, b.y) - reach > e.shape.boundsMax.y ||
            std::max(a.z, b.z) + reach < e.shape.boundsMin.z ||
            std::min(a.z, b.z) - reach > e.shape.boundsMax.z)
            continue;
        const std::optional<float> t = e.shape.Enter(a, dir, length, grow);
        if (!t) continue;
        Contact c = e.contact;
        c.distance = *t;
        // Measured from the unshifted start, so the point lies on the bullet's real path.
        c.point = from + dir * *t;
        c.boxCenter = (e.shape.boundsMin + e.shape.boundsMax) * 0.5f;
        c.boxExtents = (e.shape.boundsMax - e.shape.boundsMin) * 0.5f;
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(),
              [](const Contact& x, const Contact& y) { return x.distance < y.distance; });
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].passes) {
            out.resize(i + 1);
            break;
        }
    }
    return out;
}

BlastReach FlightProbe::Blast(int index) const {
    if (auto it = m_blasts.find(index); it != m_blasts.end()) return it->second;
    BlastReach reach;
    std::vector<int> queue{index};
    std::vector<int> done;
    while (!queue.empty()) {
        const int p = queue.back();
        queue.pop_back();
        // Without this check, two props within each other's blast would keep the loop running
        // forever.
        if (std::find(done.begin(), done.end(), p) != done.end()) continue;
        done.push_back(p);
        const PropView& prop = m_survey.props[std::size_t(p)];
        // A prop without a blast still counts as reached but passes nothing on.
        if (!(prop.blastRadius > 0.0f)) continue;
        // A little inside the blast's edge, so a graze is not counted on.
        const float radius = prop.blastRadius * 0.95f;
        for (const Entry& e : m_entries) {
            if (e.shape.DistanceTo(prop.blastCenter) > radius) continue;
            const Contact& c = e.contact;
            if (c.kind == ContactKind::Enemy) {
                // An enemy can own several shapes, yet is listed once.
                if (std::find(reach.enemies.begin(), reach.enemies.end(), c.enemy) == reach.enemies.end())
                    reach.enemies.push_back(c.enemy);
            } else if (c.kind == ContactKind::Prop) {
                if (std::find(done.begin(), done.end(), c.prop) == done.end()) queue.push_back(c.prop);
            } else if (c.kind == ContactKind::Player) {
                reach.player = true;
            }
        }
    }
    for (int p : done) {
        // The prop asked about is left out of its own result.
        if (p != index) reach.props.push_back(p);
    }
    m_blasts[index] = reach;
    return reach;
}

}  // namespace app::autoplay
