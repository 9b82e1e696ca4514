/*
 * Predicts what a shot will do by flying it in simulation, then ranks the results. Choose takes
 * the candidates in order and gives them to Rollout, which keeps its changing state in a
 * SteeredFlight, repeats SteerFrame until the steering ends, and hands bullet, clock and flags to
 * Straight for the rest. Steered, straight and static flights all count their contacts through
 * Meet, in a Flight whose flags are indexed like the survey's enemies and props. Clocks run in
 * game seconds; real frame time is scaled before it moves the bullet. Rollouts work on copies of
 * the starting bullet, flags and guidance.
 */
#include "app/autoplay/plan/ShotPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autoplay/plan/FingerReach.h"
#include "app/autoplay/view/GameRules.h"
#include "engine/core/Screen.h"

namespace app::autoplay {

namespace {

constexpr float kChord = 0.25f;         // longest stretch of path met at once while steering
constexpr float kStraightChord = 8.0f;  // and while flying straight
// Both slow-downs are in game seconds, added to the time of the contact and compared with the
// rollout's game clock.
constexpr float kHeadOrLastKillSlowDown = 0.08f;
constexpr float kBlastSlowDown = 1.0f;
constexpr float kSpeed = kBulletSpeed;
constexpr float kSteerScale = kSteerTimeScale;
constexpr int kMaxRollouts = 28;
constexpr int kEnoughClears = 3;

// The clamp matters: rounding can push the dot product of two unit vectors just past 1, and acos
// would then return NaN and spoil the summed turn.
float AngleBetween(engine::Vector3 a, engine::Vector3 b) {
    const float d = engine::Mathf::Clamp(engine::Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f);
    return std::acos(d) * engine::Mathf::kRad2Deg;
}

// How far the bullet flies straight from `p` along `dir` until the near-target event: to its
// closest approach to the target, or into the near-target distance, whichever comes first.
float DistanceToNear(engine::Vector3 p, engine::Vector3 dir, const NearTarget& near) {
    // Without a near target the distance is zero, so Straight then flies only the stretch that
    // follows the event.
    if (!near.position) return 0.0f;
    const engine::Vector3 to = *near.position - p;
    const float closest = engine::Vector3::Dot(to, dir);
    if (closest <= 0.0f) return 0.0f;
    // Pythagoras gives the squared sideways miss. A target 10 ahead and 3 aside has closest 10 and
    // miss2 109 - 100 = 9; with a near distance of 5 the path enters the sphere at 10 - sqrt(25 -
    // 9) = 6. The max with zero covers a start already inside it.
    const float miss2 = to.SqrMagnitude() - closest * closest;
    const float r2 = near.distance * near.distance;
    if (miss2 <= r2) return std::max(0.0f, closest - std::sqrt(r2 - miss2));
    return closest;
}

}  // namespace

// The running tally of one flight. Both flag vectors must be as long as the survey's lists before
// Meet sees them, because it indexes them unchecked. Kills counts only what this flight brings
// down, not flags that were set at its start.
struct ShotPlanner::Flight {
    std::vector<bool> down;
    std::vector<bool> gone;
    int kills = 0;
    bool playerHit = false;
    bool stopped = false;
    // What stopped the bullet.
    Contact stop;
    // Time-scale changes to come: (game second, scale).
    std::vector<std::pair<float, float>> schedule;

    // True for an empty list as well, so a survey without enemies counts as cleared unless the
    // player is hit.
    bool AllDown() const {
        return std::all_of(down.begin(), down.end(), [](bool d) { return d; });
    }
    int Down() const { return int(std::count(down.begin(), down.end(), true)); }
    /// What the flight did so far, the steering's costs left at zero.
    PlanOutcome Outcome() const {
        PlanOutcome out;
        out.enemies = int(down.size());
        out.enemyDown = down;
        out.down = Down();
        out.playerHit = playerHit;
        out.stopped = stopped;
        out.cleared = AllDown() && !playerHit;
        return out;
    }
};

// The survey is held by reference, so it must outlive the planner.
ShotPlanner::ShotPlanner(const StopSurvey& survey) : m_survey(survey), m_probe(survey) {}

ShotPlan ShotPlanner::MissPlan(engine::Vector3 start, engine::Vector3 forward) {
    ShotPlan plan;
    plan.label = "miss";
    plan.miss = true;
    engine::Vector3 flat{forward.x, 0.0f, forward.z};
    // A bullet flying almost straight up or down has no usable horizontal direction to normalize,
    // so world z stands in for it.
    if (flat.SqrMagnitude() < 1e-6f) flat = {0.0f, 0.0f, 1.0f};
    PlanPoint sky;
    // 200 up for 20 along makes a climb of about 84 degrees.
    sky.fixed = start + flat.Normalized() * 20.0f + engine::Vector3{0.0f, 200.0f, 0.0f};
    plan.points.push_back(sky);
    plan.lookahead = 5.0f;
    return plan;
}

std::optional<engine::Vector3> ShotPlanner::Resolve(const PlanPoint& point, engine::Vector3 from,
                                                    float elapsed, const std::vector<bool>& enemyDown,
                                                    const std::vector<bool>& propGone) const {
    if (point.enemy) {
        const int i = m_survey.IndexOf(point.enemy.Get());
        // An enemy absent from the survey is treated like one that is down, and Guidance then
        // skips to the next leg. The size check lets a short or empty flag vector mean that nobody
        // is down yet.
        if (i < 0 || (std::size_t(i) < enemyDown.size() && enemyDown[std::size_t(i)])) return std::nullopt;
        const EnemyView& v = m_survey.enemies[std::size_t(i)];
        const engine::Vector3 base = point.head ? v.head : v.body;
        if (!v.Moving()) return base;
        // Met where it will be: lead by the flight time to where it is now, once refined.
        float arrive = elapsed + engine::Vector3::Distance(base + v.Offset(elapsed), from) / kSpeed;
        // Second pass of the lead. Were the speed 10, an enemy 20 away and walking off at 1 would
        // first seem to be met after 2 s; by then it is 22 away, which gives 2.2 s, close to the
        // exact 2.22 s.
        arrive = elapsed + engine::Vector3::Distance(base + v.Offset(arrive), from) / kSpeed;
        return base + v.Offset(arrive);
    }
    if (point.prop) {
        const int i = m_survey.PropIndexOf(point.prop.Get());
        if (i < 0 || (std::size_t(i) < propGone.size() && propGone[std::size_t(i)])) return std::nullopt;
        return m_survey.props[std::size_t(i)].volume;
    }
    return point.fixed;
}

// Contacts are taken in the order Sweep returns them, and the first that stops the bullet ends the
// count, so later ones in the stretch do nothing. False means stopped, not player hit: a blast can
// hurt the player while the bullet flies on, so callers must check playerHit themselves.
bool ShotPlanner::Meet(Flight& f, engine::Vector3 from, engine::Vector3 to, float seconds,
                       float margin) const {
    for (const Contact& c : m_probe.Sweep(from, to, seconds, margin)) {
        switch (c.kind) {
            case ContactKind::Enemy: {
                // One enemy can be touched more than once. Only the first contact counts as a kill
                // and decides whether it was a head kill.
                if (f.down[std::size_t(c.enemy)]) break;
                f.down[std::size_t(c.enemy)] = true;
                ++f.kills;
                // The test for a positive count is needed because with zero every kill would pass
                // as the last.
                const bool last = m_survey.levelEnemiesAlive > 0 && f.kills >= m_survey.levelEnemiesAlive;
                // A head kill, or the level's last, slows time briefly and then restores it.
                if (c.head || last) f.schedule.push_back({seconds + kHeadOrLastKillSlowDown, 1.0f});
                break;
            }
            case ContactKind::Prop: {
                // A prop goes off once per flight; touching it again brings no second blast or
                // slow-down.
                if (f.gone[std::size_t(c.prop)]) break;
                f.gone[std::size_t(c.prop)] = true;
                const BlastReach reach = m_probe.Blast(c.prop);
                for (int e : reach.enemies) {
                    if (!f.down[std::size_t(e)]) {
                        f.down[std::size_t(e)] = true;
                        ++f.kills;
                    }
                }
                for (int p : reach.props) f.gone[std::size_t(p)] = true;
                // The flight is not stopped here, unlike a direct hit on the player below, so
                // contacts further along still count.
                if (reach.player) f.playerHit = true;
                f.schedule.push_back({seconds + kBlastSlowDown, 1.0f});
                break;
            }
            case ContactKind::Player:
                f.playerHit = true;
                f.stopped = true;
                f.stop = c;
                return false;
            case ContactKind::Stop:
                f.stopped = true;
                f.stop = c;
                return false;
            case ContactKind::Pass:
            case ContactKind::Ignore:
                break;
        }
    }
    return true;
}

PlanOutcome ShotPlanner::Straight(const FlightState& bullet, float elapsed, bool nearDone, float flightLeft,
                                  std::vector<bool> enemyDown, std::vector<bool> propGone,
                                  float margin) const {
    Flight f;
    f.down = std::move(enemyDown);
    f.gone = std::move(propGone);
    // Pads short or empty flags with false up to the survey's size, as Meet needs.
    f.down.resize(m_survey.enemies.size(), false);
    f.gone.resize(m_survey.props.size(), false);
    f.kills = 0;
    const engine::Vector3 dir = bullet.Forward().Normalized();
    // After the event the length comes from the time left, with a negative rest taken as zero.
    // Before it, the length is the way to the event plus the fixed flight that follows.
    const float length =
        nearDone ? std::max(0.0f, flightLeft) * kSpeed
                 : DistanceToNear(bullet.position, dir, m_survey.near) + kFlightAfterNear * kSpeed;
    engine::Vector3 at = bullet.position;
    float done = 0.0f;
    // A length of 20 is met in steps of 8, 8 and 4. The distance is advanced before Meet, so
    // contacts carry the time of their stretch's end. Once everyone is down the loop ends, and
    // what lies beyond is not looked at.
    while (done < length && !f.AllDown()) {
        const float step = std::min(kStraightChord, length - done);
        const engine::Vector3 next = at + dir * step;
        done += step;
        if (!Meet(f, at, next, elapsed + done / kSpeed, margin)) break;
        at = next;
    }
    return f.Outcome();
}

/// The steered part of one rollout, as it stands after each frame.
struct ShotPlanner::SteeredFlight {
    // Guidance already under way is copied, so the legs this rollout advances leave the caller's
    // guidance where it was. Plan and start are kept as references and must outlive this object.
    SteeredFlight(const ShotPlan& plan, const RolloutStart& start, const Guidance* under, std::size_t enemies,
                  std::size_t props)
        : plan(plan),
          start(start),
          bullet(start.bullet),
          height(float(engine::Screen::Height())),
          finger(start.finger),
          held(start.held),
          scale(start.timeScale),
          near(start.nearDone),
          guidance(under ? *under : Guidance(plan, bullet.position)),
          chordFrom(bullet.position) {
        flight.down = start.enemyDown;
        flight.gone = start.propGone;
        flight.down.resize(enemies, false);
        flight.gone.resize(props, false);
        room.min = FingerReach::MinCorner();
        room.max = FingerReach::MaxCorner();
        room.screenHeight = height;
        // The finger's allowance per frame uses real time, so slow motion does not shrink it.
        room.allowance = FingerReach::kMaxSpeed * start.unscaledDt;
    }

    /// The game still lets the finger steer, and the rollout has frames left.
    bool Steering() const {
        // The frame limit guarantees that the rollout ends even when the bullet circles a point it
        // never reaches.
        return !near && bullet.rotate && held && scale <= kSteerScale && frames < kMaxSteerFrames;
    }
    /// `out` with what the steering cost.
    PlanOutcome Finish(PlanOutcome out) const {
        out.turn = turn;
        out.pixels = pixels;
        out.frames = frames;
        return out;
    }

    // Members are initialized in the order they are declared. Guidance and chordFrom read the
    // bullet's position, so they must stay below it.
    const ShotPlan& plan;
    const RolloutStart& start;
    Flight flight;
    FlightState bullet;
    const float height;
    FingerRoom room;
    engine::Vector2 finger;
    bool held;
    float scale;
    float t = 0.0f;  ///< game seconds since the start
    float turn = 0.0f;
    float pixels = 0.0f;
    int frames = 0;
    bool near;
    float nearAt = 0.0f;
    /// The next frame makes the last tiny movement and lifts the finger.
    bool lifting = false;
    Guidance guidance;
    /// Where the stretch of path not yet met began.
    engine::Vector3 chordFrom;
};

PlanOutcome ShotPlanner::Rollout(const ShotPlan& plan, const RolloutStart& start,
                                 const Guidance* under) const {
    SteeredFlight r(plan, start, under, m_survey.enemies.size(), m_survey.props.size());
    while (r.Steering()) {
        const FrameEnd end = SteerFrame(r);
        if (end == FrameEnd::Stopped) return r.Finish(r.flight.Outcome());
        if (end == FrameEnd::SteeringOver) break;
    }
    // A blast may have hurt the player without stopping the bullet, and then a straight flight
    // could no longer make the plan clear.
    if (r.flight.AllDown() || r.flight.playerHit) return r.Finish(r.flight.Outcome());
    // Near is set either from the start, with both clocks at zero, or in the frame just flown,
    // where nearAt was set to t. Without the event the zero is ignored, since Straight then works
    // out the length itself.
    const float left = r.near ? start.flightLeft - (r.t - r.nearAt) : 0.0f;
    return r.Finish(Straight(r.bullet, r.t, r.near, left, r.flight.down, r.flight.gone));
}

ShotPlanner::FrameEnd ShotPlanner::SteerFrame(SteeredFlight& r) const {
    // At a time scale of 0.1 and 60 frames a second, one frame is about 0.0017 game seconds. The
    // bullet flies first, with the finger where the previous frame left it; the finger moves last
    // and takes effect in the next frame.
    const float dt = r.start.unscaledDt * r.scale;
    if (!FlyFrame(r, dt)) return FrameEnd::Stopped;
    if (r.flight.AllDown() || r.flight.playerHit) return FrameEnd::SteeringOver;
    if (r.near) {
        r.nearAt = r.t;
        return FrameEnd::SteeringOver;
    }
    TakeScheduledTimeScale(r);
    if (r.scale > kSteerScale) return FrameEnd::SteeringOver;
    // Lifting was set in the previous frame, which also made the tiny movement. This frame has
    // flown with that movement, so the finger can now come off.
    if (r.lifting) {
        r.held = false;
        r.scale = 1.0f;  // the release on the joystick ends the slow motion
        return FrameEnd::SteeringOver;
    }
    // On the last leg the lift may come any time; before it, a look now and then will do.
    const bool lastLeg = r.guidance.Leg() + 1 >= r.plan.points.size();
    // The frame test comes first because the check behind it flies a whole straight flight. It
    // runs every 4 frames on the last leg and every 16 before it.
    if (r.frames % (lastLeg ? kLiftCheckEvery : 4 * kLiftCheckEvery) == 0 && ClearsOnLift(r, dt))
        r.lifting = true;
    MoveFinger(r);
    return FrameEnd::Steered;
}

bool ShotPlanner::FlyFrame(SteeredFlight& r, float dt) const {
    const engine::Vector3 before = r.bullet.Forward();
    r.near = FlightModel::Step(r.bullet, {dt, r.scale, r.held, SteeringRule::ToScreen(r.finger, r.height)},
                               m_survey.near);
    ++r.frames;
    r.t += dt;
    r.turn += AngleBetween(before, r.bullet.Forward());
    // Slow-motion frames are very short, so they are gathered into one chord before the physics
    // sweep. The near event forces a sweep at once, because steering ends there and Straight
    // starts from the bullet's position.
    if (r.near || (r.bullet.position - r.chordFrom).Magnitude() >= kChord) {
        const bool flying = Meet(r.flight, r.chordFrom, r.bullet.position, r.t);
        r.chordFrom = r.bullet.position;
        return flying;
    }
    return true;
}

void ShotPlanner::TakeScheduledTimeScale(SteeredFlight& r) const {
    // The list is in order of contact, not of due time, so it is searched whole. A blast at 2.0 is
    // due at 3.0, while a head kill at 2.5 is due at 2.58.
    auto& schedule = r.flight.schedule;
    for (auto it = schedule.begin(); it != schedule.end();) {
        if (it->first <= r.t) {
            r.scale = it->second;
            it = schedule.erase(it);
        } else {
            ++it;
        }
    }
}

bool ShotPlanner::ClearsOnLift(const SteeredFlight& r, float dt) const {
    // Would the next frame, with its turn already fixed, and a straight flight after it finish
    // the stop? Then a last tiny movement (so no turn is left over) and lift.
    FlightState next = r.bullet;
    // The position advances along the old heading before the turn is applied. Bullet and steering
    // memory are copies, so asking the question leaves the rollout unchanged.
    next.position += next.Forward() * (next.speed * dt);
    SteeringMemory memory = next.memory;
    const engine::Vector3 fixed = SteeringRule::Rotation(memory, next.rotate, r.scale, dt);
    if (fixed != engine::Vector3{})
        next.rotation = (next.rotation * engine::Quaternion::Euler(fixed)).Normalized();
    // The bot keeps its finger on while a walking enemy is left (see Bot::Steer).
    bool walkerLeft = false;
    for (std::size_t e = 0; e < m_survey.enemies.size(); ++e)
        walkerLeft |= m_survey.enemies[e].Moving() && !r.flight.down[e];
    if (walkerLeft || r.plan.miss) return false;
    // The larger margin asks for a deeper pass through each volume than a plan needs, 0.08 instead
    // of 0.04, because nothing can be corrected after the lift. The clock is one frame on, to
    // match the advanced position.
    return Straight(next, r.t + dt, false, 0.0f, r.flight.down, r.flight.gone, kLiftMargin).cleared;
}

void ShotPlanner::MoveFinger(SteeredFlight& r) const {
    r.room.position = r.finger;
    r.room.held = r.held;
    const float dt = r.start.unscaledDt * r.scale;
    const FrameOutlook outlook{dt, r.scale, dt, r.scale};
    engine::Vector2 drag;
    if (r.lifting) {
        drag = {SteeringController::kSmallestMove, 0.0f};
    } else {
        const auto resolve = [&](const PlanPoint& p, engine::Vector3 from) {
            return Resolve(p, from, r.t, r.flight.down, r.flight.gone);
        };
        // Aim may move the guidance on to its next leg while it answers, so this call changes the
        // rollout's state as well as reading it.
        const SteeringDecision d = SteeringController::Decide(
            r.bullet, r.room, outlook,
            [&](engine::Vector3 at, engine::Vector3) { return r.guidance.Aim(at, resolve); });
        drag = d.drag;
    }
    r.finger += drag;
    r.pixels += drag.Magnitude();
}

// Returns how many enemies go down along the straight segments, or -1 if the player is hit. On a
// stop, blockedAt receives the index of the segment's first point; otherwise it is -1 and block is
// left untouched. Flags start clear, and time runs from zero at the bullet's speed.
int ShotPlanner::StaticDown(const std::vector<engine::Vector3>& path, int* blockedAt, Contact* block) const {
    Flight f;
    f.down.assign(m_survey.enemies.size(), false);
    f.gone.assign(m_survey.props.size(), false);
    float travelled = 0.0f;
    if (blockedAt) *blockedAt = -1;
    for (std::size_t i = 0; i + 1 < path.size() && !f.AllDown(); ++i) {
        travelled += (path[i + 1] - path[i]).Magnitude();
        if (!Meet(f, path[i], path[i + 1], travelled / kSpeed)) {
            if (f.playerHit) return -1;
            if (blockedAt) *blockedAt = int(i);
            if (block) *block = f.stop;
            break;
        }
    }
    // Catches a player hurt by a blast, after which Meet still reports the bullet as flying.
    if (f.playerHit) return -1;
    return f.Down();
}

double ShotPlanner::Choice::ClearShare() const {
    // Avoids dividing by zero when no plan was flown.
    if (considered.empty()) return 0.0;
    int clearing = 0;
    for (const Tried& t : considered) clearing += t.cleared ? 1 : 0;
    return double(clearing) / double(considered.size());
}

ShotPlanner::Choice ShotPlanner::Choose(const RolloutStart& start) const {
    Choice best;
    bool have = false;
    int clears = 0;
    const std::vector<ShotPlan> candidates = Candidates(start.bullet.position, start.bullet.Forward());
    // Compares by rank, each test deciding only when those before it tie: a plan that downs three
    // but hits the player loses to one that downs a single enemy without harm. Equal plans are not
    // better, so the earlier candidate stays.
    auto better = [](const PlanOutcome& a, const PlanOutcome& b) {
        if (a.cleared != b.cleared) return a.cleared;
        if (a.playerHit != b.playerHit) return !a.playerHit;
        if (a.down != b.down) return a.down > b.down;
        return a.turn < b.turn;
    };
    auto consider = [&](const ShotPlan& plan) {
        const PlanOutcome outcome = Rollout(plan, start);
        ++best.tried;
        best.considered.push_back(
            {plan.label, outcome.down, outcome.cleared, outcome.stopped, outcome.playerHit, outcome.turn});
        if (!have || better(outcome, best.outcome)) {
            best.plan = plan;
            best.outcome = outcome;
            have = true;
        }
        if (outcome.cleared) ++clears;
    };
    for (const ShotPlan& plan : candidates) {
        if (best.tried >= kMaxRollouts || clears >= kEnoughClears) break;
        consider(plan);
    }
    // Nothing cleared: the best few again with a shorter and a longer look ahead.
    if (clears == 0) {
        // Takes the first three candidates in their given order, not the three that scored best,
        // and adds up to six rollouts beyond the usual limit. Both distances are flown for a
        // candidate even if the first one clears.
        for (std::size_t i = 0; i < candidates.size() && i < 3 && clears == 0; ++i) {
            for (float lookahead : {0.7f, 3.0f}) {
                ShotPlan plan = candidates[i];
                plan.lookahead = lookahead;
                // The number is printed with six decimals, so three characters leave "0.7" or
                // "3.0".
                plan.label += " look " + std::to_string(lookahead).substr(0, 3);
                consider(plan);
            }
        }
    }
    // With no candidates the plan has no points, and its outcome is what the bullet does if left
    // to fly straight. Tried stays at zero, so ClearShare gives 0 even if that flight clears.
    if (!have) {
        best.plan.label = "straight";
        best.outcome =
            Straight(start.bullet, 0.0f, start.nearDone, start.flightLeft, start.enemyDown, start.propGone);
    }
    return best;
}

}  // namespace app::autoplay
