#pragma once
// The autoplay bot: plays Slowshot through engine::Input as a person would. It looks at the
// frame once it is drawn (an engine module's Render step), reads the scene through the views to
// plan (the screens, the stop's enemies and props, the bullet's pose), and answers with the
// finger only: it taps the start button where it is drawn, waits for the tap hint, touches the
// joystick area and keeps the finger down, steers the bullet in slow motion by dragging, lifts
// the finger once every enemy of the stop is down or on its way to being hit, taps through the
// lose screen by its policy (the rewarded continue, a restart) and the win screen (next level),
// and closes the house ads when their close button shows. Every look and every act goes to the
// trace as a "bot" line.
//
// One bot per engine, created by Attach before the first scene loads. Main thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/act/LevelReport.h"
#include "app/autoplay/act/PointerDriver.h"
#include "app/autoplay/act/Policy.h"
#include "app/autoplay/plan/FlightModel.h"
#include "app/autoplay/plan/ShotPlan.h"
#include "app/autoplay/plan/ShotPlanner.h"
#include "app/autoplay/view/ScreenView.h"
#include "app/autoplay/view/StopSurvey.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace app::autoplay {

struct BotOptions {
    Policy policy = Policy::Clear;
    /// Levels to play before the bot is done (wins; losses under the miss policy); 0: no end.
    int levels = 0;
    /// Queue a quit on the input layer once done (the app's loop then ends).
    bool quitWhenDone = true;
    /// Validation: the level ends at its first loss (not cleared), without a continue or restart.
    bool endAtFirstLoss = false;
    /// Unscaled seconds without any progress of the game before the bot gives up.
    double stallSeconds = 120.0;
    /// Losses of one level (outside the miss policy) before the bot gives up on it.
    int maxLosses = 5;
};

class Bot : public engine::EngineModule {
public:
    /// The bot of `engine`, created and configured (replacing an earlier configuration).
    static Bot& Attach(engine::Engine& engine, const BotOptions& options);

    void Configure(const BotOptions& options);
    /// One look at the frame just drawn and the finger's answer to it.
    void Render() override;

    /// The levels are played (or the bot gave up).
    bool Done() const { return m_done; }
    /// 0 when every level ended as its policy means (clear: every stop at its first shot; miss:
    /// lost; continue and restart: won after their one loss on purpose); 1 otherwise, or when it
    /// gave up.
    int ExitCode() const { return m_exitCode; }
    /// Every level finished so far, in order.
    const std::vector<LevelReport>& Levels() const { return m_levels; }
    /// The level being played, if one has started.
    const std::optional<LevelReport>& Current() const { return m_record; }
    const PointerDriver& Finger() const { return m_finger; }
    const BotOptions& Options() const { return m_options; }

private:
    enum class Phase { Playing, Aiming, Steering, Lifting, ShotDone };

    struct Flight {
        bool active = false;
        bool nearSeen = false;
        bool steered = false;
        FlightState state;  // the bot's mirror: real pose, mirrored samples
        float turn = 0.0f;
        engine::Vector3 lastForward;
    };

    // Looking.
    void NoteScene();
    void NoteStatus();
    void TrackFlight();
    void RememberWhatTheBulletWillSee();
    void FinishLevel(bool won, const std::string& note);
    void GiveUp(const std::string& why);
    void Progress();

    // Acting.
    /// The finger's answer in the shot's phase.
    void Act();
    bool HandleAds();
    /// The screen's answer: tap start, shoot at the stop, tap next, answer a loss.
    void Play();
    void TapStart(const ScreenView& ui);
    void ShootAtStop(const std::optional<ScreenView>& ui);
    void AnswerLoss(const ScreenView& ui);
    static engine::GameObject* RestartButton(const ScreenView& ui);
    void StartShot();
    /// A walker of the stop would turn round at the end of its beat during a shot taken now.
    bool WalkerTurnsDuringShot() const;
    void Aim();
    /// One steered frame: a fresh look now and then, the lift once a straight flight would do,
    /// a check that the plan still clears the stop, then the finger's drag toward the aim.
    void Steer();
    bool WalkerLeft() const;
    bool LiftIfOnItsWay(float dt, float scale);
    void RecheckCourse();
    void DragTowardAim(float dt, float scale);
    void EndShot(const char* why);
    bool TapObject(engine::GameObject* object, const char* what);
    std::optional<engine::Vector2> JoystickPoint() const;
    bool MissThisShot() const;
    RolloutStart MakeRolloutStart() const;
    std::optional<engine::Vector3> ResolveLive(const PlanPoint& point, engine::Vector3 from) const;
    std::vector<bool> DownFlags() const;
    std::vector<bool> GoneFlags() const;
    void Emit(const std::string& event,
              nlohmann::ordered_json fields = nlohmann::ordered_json::object()) const;

    BotOptions m_options;
    PointerDriver m_finger;
    Phase m_phase = Phase::Playing;
    bool m_done = false;
    int m_exitCode = 0;
    int m_counted = 0;

    // The scene.
    int m_sceneLoads = -1;
    std::optional<GameScreen> m_status;
    bool m_continuedThisScene = false;
    bool m_lossHandled = false;
    double m_screenSince = 0.0;
    int m_arrivedStop = -1;
    double m_lastTap = -1e9;
    double m_arrivedAt = 0.0;

    // The level.
    std::optional<LevelReport> m_record;
    std::vector<LevelReport> m_levels;
    double m_recordGameStart = 0.0;
    std::chrono::steady_clock::time_point m_recordWallStart;
    int m_shotsThisLevel = 0;

    // The shot.
    Flight m_flight;
    engine::Ref<engine::GameObject> m_mirrorBullet;
    SteeringMemory m_memory;
    float m_scaleSeen = 1.0f;
    bool m_heldSeen = false;
    engine::Vector2 m_fingerSeen;
    MotionTracker m_motion;
    std::unique_ptr<StopSurvey> m_survey;
    std::unique_ptr<ShotPlanner> m_planner;
    double m_surveyTime = 0.0;
    Guidance m_guidance;
    PlanOutcome m_predicted;
    int m_steerFrames = 0;
    int m_replans = 0;
    double m_phaseSince = 0.0;
    bool m_missing = false;

    // Progress, for giving up on a stuck game.
    double m_lastProgress = 0.0;
};

}  // namespace app::autoplay
