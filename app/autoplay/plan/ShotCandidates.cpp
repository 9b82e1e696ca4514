// ShotPlanner::Candidates: the candidate plans of a stop, one kind of plan per step, each scored
// by a quick straight look along its points (with detours round what blocks it) and ranked.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/autoplay/plan/ShotPlanner.h"
#include "app/autoplay/view/GameRules.h"

namespace app::autoplay {

namespace {

float AngleBetween(engine::Vector3 a, engine::Vector3 b) {
    const float d = engine::Mathf::Clamp(engine::Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f);
    return std::acos(d) * engine::Mathf::kRad2Deg;
}

// The turning a path asks for: from the bullet's nose, then at every corner.
float PathCost(const std::vector<engine::Vector3>& path, engine::Vector3 forward) {
    float cost = 0.0f;
    engine::Vector3 dir = forward;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const engine::Vector3 d = path[i + 1] - path[i];
        if (d.SqrMagnitude() < 1e-6f) continue;
        cost += AngleBetween(dir, d);
        dir = d;
    }
    return cost;
}

}  // namespace

class ShotPlanner::CandidateSearch {
public:
    CandidateSearch(const ShotPlanner& planner, engine::Vector3 start, engine::Vector3 forward)
        : m_planner(planner),
          m_survey(planner.m_survey),
          m_start(start),
          m_forward(forward),
          m_all(int(m_survey.enemies.size())) {
        TakeGoals();
    }

    std::vector<ShotPlan> Run() {
        AddStraightAtEach();
        AddLines();
        AddPathsThroughAll();
        AddPropPaths();
        return Ranked();
    }

private:
    // Something a plan aims at: an enemy's body or head, or a prop's hit volume.
    struct Goal {
        PlanPoint point;
        engine::Vector3 at;
        int enemy = -1;
        int prop = -1;
    };
    struct Scored {
        ShotPlan plan;
        int down = 0;
        float cost = 0.0f;
    };

    void TakeGoals() {
        for (std::size_t i = 0; i < m_survey.enemies.size(); ++i) {
            const EnemyView& v = m_survey.enemies[i];
            Goal body;
            body.point.enemy = v.enemy;
            body.enemy = int(i);
            body.at = *m_planner.Resolve(body.point, m_start, 0.0f, {}, {});
            m_goals.push_back(body);
            if (v.hasHead && (v.head - v.body).Magnitude() > 0.2f) {
                Goal head = body;
                head.point.head = true;
                head.at = *m_planner.Resolve(head.point, m_start, 0.0f, {}, {});
                m_goals.push_back(head);
            }
        }
        for (std::size_t i = 0; i < m_survey.props.size(); ++i) {
            Goal g;
            g.point.prop = m_survey.props[i].prop;
            g.prop = int(i);
            g.at = m_survey.props[i].volume;
            m_goals.push_back(g);
        }
    }

    static std::string Name(const Goal& g) {
        if (g.prop >= 0) return "p" + std::to_string(g.prop);
        return "e" + std::to_string(g.enemy) + (g.point.head ? "h" : "");
    }

    // Scores `plan`, flown along `path` (`first` is the index in `path` of the plan's first
    // point; the points follow in order), and at the first depth tries round what blocks it.
    void Score(const ShotPlan& plan, std::vector<engine::Vector3> path, int first, int depth) {
        const engine::Vector3 last = path.back() - path[path.size() - 2];
        path.push_back(path.back() + last.Normalized() * 30.0f);
        int blocked = -1;
        Contact block;
        const int down = m_planner.StaticDown(path, &blocked, &block);
        if (down < 0) return;  // the bullet or a blast would reach the player character
        m_scored.push_back({plan, down, PathCost(path, m_forward)});
        if (down >= m_all || blocked < 0 || depth > 0) return;
        TryRound(plan, path, first, depth, std::size_t(blocked), block);
    }

    // Something is in the way of stretch `seg` of `path`: try round it, to either side and over.
    void TryRound(const ShotPlan& plan, const std::vector<engine::Vector3>& path, int first, int depth,
                  std::size_t seg, const Contact& block) {
        const engine::Vector3 dir = (path[seg + 1] - path[seg]).Normalized();
        engine::Vector3 side = engine::Vector3::Cross(engine::Vector3::Up(), dir);
        if (side.SqrMagnitude() < 1e-6f) side = engine::Vector3::Right();
        side = side.Normalized();
        const engine::Vector3 up = engine::Vector3::Cross(dir, side).Normalized();
        for (float clearance : {0.45f, 1.0f}) {
            const float margin = m_survey.bulletRadius + clearance;
            for (const engine::Vector3& w : {side, side * -1.0f, up}) {
                const engine::Vector3 e = block.boxExtents;
                const float half = std::abs(e.x * w.x) + std::abs(e.y * w.y) + std::abs(e.z * w.z);
                const float needed = engine::Vector3::Dot(block.boxCenter - block.point, w) + half + margin;
                // Beside the obstacle, level with where the path met it.
                const engine::Vector3 detour = block.point + w * needed;
                ShotPlan round = plan;
                round.label += "+round";
                PlanPoint p;
                p.fixed = detour;
                // The detour goes before the point the blocked stretch was heading for.
                const int insertAt = std::max(0, int(seg) + 1 - first);
                if (insertAt == 0) round.anchor.reset();
                round.points.insert(round.points.begin() + std::min<std::ptrdiff_t>(
                                                               insertAt, std::ptrdiff_t(round.points.size())),
                                    p);
                std::vector<engine::Vector3> roundPath(path.begin(), path.end() - 1);
                roundPath.insert(roundPath.begin() + std::ptrdiff_t(seg + 1), detour);
                Score(round, roundPath, first, depth + 1);
            }
        }
    }

    // One goal, straight at it.
    void AddStraightAtEach() {
        for (const Goal& g : m_goals) {
            ShotPlan plan;
            plan.label = "at " + Name(g);
            plan.points = {g.point};
            Score(plan, {m_start, g.at}, 1, 0);
        }
    }

    // A line through two goals (and whatever lies on it), joined before the first.
    void AddLines() {
        for (const Goal& a : m_goals) {
            for (const Goal& b : m_goals) {
                if (&a == &b || (a.enemy >= 0 && a.enemy == b.enemy)) continue;
                const engine::Vector3 u = (b.at - a.at).Normalized();
                if (u.SqrMagnitude() < 0.5f) continue;
                // The line must run away from the bullet, not back toward it.
                if (engine::Vector3::Dot(u, (a.at - m_start).Normalized()) < -0.2f) continue;
                ShotPlan plan;
                plan.label = "line " + Name(a) + "-" + Name(b);
                plan.anchor = a.at - u * 10.0f;
                // The bullet joins the line before the first goal (a point of the plan, so that a
                // detour in front of it still comes back onto the line).
                const float join = std::min(2.5f, 0.5f * (a.at - m_start).Magnitude());
                PlanPoint onLine;
                onLine.fixed = a.at - u * join;
                plan.points = {onLine, a.point, b.point};
                Score(plan, {m_start, onLine.fixed, a.at, b.at}, 1, 0);
            }
        }
    }

    const Goal& BodyOf(int e) const {
        for (const Goal& g : m_goals) {
            if (g.enemy == e && !g.point.head) return g;
        }
        return m_goals.front();
    }

    // A path through the bodies of `enemies` in order, with `prop` (if any) first or last.
    void AddPath(const std::vector<int>& enemies, const Goal* prop, bool propFirst) {
        ShotPlan plan;
        plan.label = "path ";
        std::vector<engine::Vector3> path{m_start};
        auto push = [&](const Goal& g) {
            plan.points.push_back(g.point);
            plan.label += (plan.points.size() > 1 ? "," : "") + Name(g);
            path.push_back(g.at);
        };
        if (prop && propFirst) push(*prop);
        for (int e : enemies) push(BodyOf(e));
        if (prop && !propFirst) push(*prop);
        if (plan.points.size() < 2) return;
        Score(plan, path, 1, 0);
    }

    // Paths through every enemy (bodies): every order of up to four; of more, farthest from the
    // player character's target first (its distance has to shrink all the way), and the reverse.
    void AddPathsThroughAll() {
        std::vector<int> order(m_survey.enemies.size());
        std::iota(order.begin(), order.end(), 0);
        if (order.size() < 2) return;
        if (order.size() <= 4) {
            do AddPath(order, nullptr, false);
            while (std::next_permutation(order.begin(), order.end()));
            return;
        }
        const engine::Vector3 target = m_survey.near.position.value_or(m_start);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            return (m_survey.enemies[std::size_t(x)].body - target).Magnitude() >
                   (m_survey.enemies[std::size_t(y)].body - target).Magnitude();
        });
        AddPath(order, nullptr, false);
        std::reverse(order.begin(), order.end());
        AddPath(order, nullptr, false);
    }

    // A prop for the enemies its blast reaches, the others (up to three) on the way there or after.
    void AddPropPaths() {
        for (const Goal& g : m_goals) {
            if (g.prop < 0) continue;
            const BlastReach reach = m_planner.m_probe.Blast(g.prop);
            if (reach.player) continue;
            std::vector<int> rest;
            for (int e = 0; e < m_all; ++e) {
                if (std::find(reach.enemies.begin(), reach.enemies.end(), e) == reach.enemies.end())
                    rest.push_back(e);
            }
            if (rest.empty() || rest.size() > 3) continue;
            do {
                AddPath(rest, &g, false);
                AddPath(rest, &g, true);
            } while (std::next_permutation(rest.begin(), rest.end()));
        }
    }

    // Everyone down first, then the least turning; a plan that does not reach everyone after.
    std::vector<ShotPlan> Ranked() {
        std::stable_sort(m_scored.begin(), m_scored.end(), [](const Scored& a, const Scored& b) {
            if (a.down != b.down) return a.down > b.down;
            return a.cost < b.cost;
        });
        std::vector<ShotPlan> out;
        out.reserve(m_scored.size());
        for (const Scored& s : m_scored) out.push_back(s.plan);
        return out;
    }

    const ShotPlanner& m_planner;
    const StopSurvey& m_survey;
    const engine::Vector3 m_start;
    const engine::Vector3 m_forward;
    const int m_all;
    std::vector<Goal> m_goals;
    std::vector<Scored> m_scored;
};

std::vector<ShotPlan> ShotPlanner::Candidates(engine::Vector3 start, engine::Vector3 forward) const {
    return CandidateSearch(*this, start, forward).Run();
}

}  // namespace app::autoplay
