#pragma once
// Plans the shot at a stop. It makes candidate plans (a line through two goals and whatever lies
// on it, a path through the enemies in some order, a prop whose blast reaches them, with detours
// round the scenery in the way), flies each in a rollout that runs the bot's own steering on the
// bullet's own arithmetic against the physics world, and keeps the one that brings every enemy
// down with the least turning. The rollout ends the steering where the game does (the near-
// target event, a finger lift, time coming back to normal after a head or last kill or a blast)
// and flies the rest straight.

#include <vector>

#include "app/autoplay/plan/FlightModel.h"
#include "app/autoplay/plan/FlightProbe.h"
#include "app/autoplay/plan/ShotPlan.h"
#include "app/autoplay/plan/SteeringController.h"
#include "app/autoplay/view/StopSurvey.h"

namespace app::autoplay {

/// What a flight is predicted (or was seen) to do.
struct PlanOutcome {
    bool cleared = false;
    int down = 0;
    int enemies = 0;
    bool playerHit = false;
    bool stopped = false;
    /// Degrees the bullet turned while steered.
    float turn = 0.0f;
    /// Pixels the finger moved.
    float pixels = 0.0f;
    int frames = 0;
    /// The enemies of the survey that go down, by index.
    std::vector<bool> enemyDown;
};

/// Where a rollout starts: the bullet (with the bot's mirror of its samples), the finger, the
/// time scale and the real seconds of a frame.
struct RolloutStart {
    FlightState bullet;
    engine::Vector2 finger;  ///< window pixels
    bool held = true;
    float timeScale = 0.1f;
    float unscaledDt = 1.0f / 60.0f;
    /// The near-target event has been raised already (steering is over).
    bool nearDone = false;
    /// Game seconds of flight left after the near-target event, when it has been raised.
    float flightLeft = 1.45f;
    /// Enemies and props already down or set off in this flight.
    std::vector<bool> enemyDown;
    std::vector<bool> propGone;
};

class ShotPlanner {
public:
    /// Rollouts run at most this many steered frames.
    static constexpr int kMaxSteerFrames = 1500;
    /// The finger is lifted once a straight flight from here would finish the stop; checked
    /// this often (frames).
    static constexpr int kLiftCheckEvery = 4;
    /// How far inside a volume the middle of the bullet must pass for a plan to count on the hit,
    /// and for the finger to be lifted on it (world units).
    static constexpr float kPlanMargin = 0.04f;
    static constexpr float kLiftMargin = 0.08f;

    explicit ShotPlanner(const StopSurvey& survey);

    /// Candidate plans for a bullet at `start` flying along `forward`, most promising first.
    std::vector<ShotPlan> Candidates(engine::Vector3 start, engine::Vector3 forward) const;
    /// Flies `plan` from `start` with the bot's steering; `guidance` carries on a plan already
    /// under way (its legs flown so far), nullptr starts it afresh.
    PlanOutcome Rollout(const ShotPlan& plan, const RolloutStart& start,
                        const Guidance* guidance = nullptr) const;
    /// Flies on straight from `bullet` with no more steering, `elapsed` game seconds after the
    /// survey; `flightLeft` game seconds of flight are left when the near-target event has been
    /// raised (`nearDone`), otherwise the flight lasts until that event plus its 1.45 s.
    PlanOutcome Straight(const FlightState& bullet, float elapsed, bool nearDone, float flightLeft,
                         std::vector<bool> enemyDown, std::vector<bool> propGone,
                         float margin = kPlanMargin) const;

    struct Choice {
        ShotPlan plan;
        PlanOutcome outcome;
        int tried = 0;
        /// Every plan flown, with what it brought down and its turning (for the trace).
        struct Tried {
            std::string label;
            int down = 0;
            bool cleared = false;
            bool stopped = false;
            bool playerHit = false;
            float turn = 0.0f;
        };
        std::vector<Tried> considered;
        /// The share of the plans flown that clear the stop (0 when none was flown). The search
        /// ends after a few clearing plans, so an easy stop reads 1 and a hard one far less.
        double ClearShare() const;
    };
    /// The best of the candidates flown from `start`: every enemy down with the least turning,
    /// else the most enemies down without harm to the player character.
    Choice Choose(const RolloutStart& start) const;
    /// Into the sky: up and on, far from everything.
    static ShotPlan MissPlan(engine::Vector3 start, engine::Vector3 forward);

    /// Where a plan point is for a bullet at `from`, `elapsed` game seconds after the survey;
    /// nothing once its goal is down or set off (per the flags of this flight).
    std::optional<engine::Vector3> Resolve(const PlanPoint& point, engine::Vector3 from, float elapsed,
                                           const std::vector<bool>& enemyDown,
                                           const std::vector<bool>& propGone) const;

    const StopSurvey& Survey() const { return m_survey; }

private:
    struct Flight;
    struct SteeredFlight;
    enum class FrameEnd { Steered, SteeringOver, Stopped };
    /// One frame of a rollout's steering: the bullet's step and its contacts, the time scale
    /// the game would set, the lift check and the finger's move. Stopped when the bullet hit
    /// what stops it; SteeringOver when the game would end the steering with this frame.
    FrameEnd SteerFrame(SteeredFlight& r) const;
    /// Steps the bullet by `dt` game seconds and meets what the stretch flown since the last
    /// meeting touches; false once the bullet has stopped.
    bool FlyFrame(SteeredFlight& r, float dt) const;
    /// Applies the time-scale changes due by now (the end of a kill's or a blast's slow-down).
    void TakeScheduledTimeScale(SteeredFlight& r) const;
    /// Would the next frame and a straight flight after it finish the stop, so the finger can lift?
    bool ClearsOnLift(const SteeredFlight& r, float dt) const;
    /// The finger's drag of this frame: the steering's choice, or the last tiny move before a lift.
    void MoveFinger(SteeredFlight& r) const;
    /// The search behind Candidates (ShotCandidates.cpp).
    class CandidateSearch;
    /// Counts the contacts of one stretch into `flight`; false once the bullet has stopped.
    bool Meet(Flight& flight, engine::Vector3 from, engine::Vector3 to, float seconds,
              float margin = kPlanMargin) const;
    /// A quick straight look along a plan's points: does it bring everyone down?
    int StaticDown(const std::vector<engine::Vector3>& path, int* blockedAt, Contact* block) const;

    const StopSurvey& m_survey;
    FlightProbe m_probe;
};

}  // namespace app::autoplay
