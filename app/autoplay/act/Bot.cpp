/*
 * Plays the game with a simulated finger: each frame Render looks at the scene, the bullet and the
 * game's status, then lets Act advance a small phase machine. A shot goes from Playing through
 * Aiming and Steering to ShotDone, by way of Lifting when the bullet needs no more steering. The
 * observers run before the actions, so decisions rest on this frame's state, and the finger is
 * recorded last for mirroring the bullet's next step. Results gather in m_record, which outlives a
 * restart, until FinishLevel files them and judges them against the policy.
 */
#include "app/autoplay/act/Bot.h"

#include <algorithm>
#include <cmath>

#include "app/autoplay/plan/SteeringController.h"
#include "app/autoplay/view/GameRules.h"
#include "app/autoplay/view/PlayView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace app::autoplay {

namespace {

constexpr float kSteerScale = kSteerTimeScale;
// Unscaled seconds a screen is left to settle before its button is tapped.
constexpr double kScreenSettle = 0.3;
// Unscaled seconds between two taps on the screens (a tap's click lands a frame after it).
constexpr double kTapGap = 0.5;
// Unscaled seconds the finger waits for the bullet after touching down.
constexpr double kReleaseWait = 8.0;
// Steered frames between fresh looks at the stop (enemies move).
constexpr int kSurveyEvery = 10;
// Steered frames between checks that the plan still clears the stop.
constexpr int kRecheckEvery = 30;
// Fresh choices of plan a shot may make on the way.
constexpr int kMostReplans = 3;
// How near the runner is to a stop's point when it holds there, and the game seconds the bot
// gives the tap hint beyond its arming delay.
constexpr float kAtStop = 0.3f;
constexpr double kArmMargin = 0.05;
/// A walker is shot at no later than this many game seconds after the runner stops, and not while
/// it turns round within the shot (game seconds ahead of the tap) or is still finishing a turn.
constexpr double kMostWalkerWait = 6.0;
constexpr float kWalkerTurnAhead = 1.8f;
constexpr float kWalkerTurnSettle = 0.6f;

bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->ActiveInHierarchy();
}

// A missing or hidden button gives null, which TapObject refuses, so callers can hand the result
// straight on.
engine::GameObject* ObjectOf(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.Get();
    return b && b->gameObject().ActiveInHierarchy() ? &b->gameObject() : nullptr;
}

// Climbs the parents from the object, so a raycast that hits a button's child counts as hitting
// the button. The object itself counts too, and a null object gives false.
bool IsWithin(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (const engine::GameObject* o = object; o;
         o = o->transform().Parent() ? &o->transform().Parent()->gameObject() : nullptr) {
        if (o == ancestor) return true;
    }
    return false;
}

// Flips y, which runs up on the screen and down in the window: at a height of 1920 a screen y of
// 500 becomes 1420.
engine::Vector2 ToWindow(engine::Vector2 screen) {
    return {screen.x, float(engine::Screen::Height()) - screen.y};
}

float AngleBetween(engine::Vector3 a, engine::Vector3 b) {
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
    // That NaN would stay in the flight's summed turn, hence the clamp.
    const float d = engine::Mathf::Clamp(engine::Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f);
    return std::acos(d) * engine::Mathf::kRad2Deg;
}

nlohmann::ordered_json Point(engine::Vector2 p) {
    return nlohmann::ordered_json::array({std::round(p.x * 10.0f) / 10.0f, std::round(p.y * 10.0f) / 10.0f});
}

nlohmann::ordered_json Point(engine::Vector3 p) {
    return nlohmann::ordered_json::array({std::round(p.x * 100.0f) / 100.0f,
                                          std::round(p.y * 100.0f) / 100.0f,
                                          std::round(p.z * 100.0f) / 100.0f});
}

}  // namespace

Bot& Bot::Attach(engine::Engine& engine, const BotOptions& options) {
    Bot& bot = engine.GetModule<Bot>();
    bot.Configure(options);
    return bot;
}

void Bot::Configure(const BotOptions& options) {
    m_options = options;
    // Starts the stall clock here, so time spent before the bot was configured does not count
    // towards stallSeconds.
    m_lastProgress = engine::Time::UnscaledNow();
}

void Bot::Emit(const std::string& event, nlohmann::ordered_json fields) const {
    if (!engine::Trace::Enabled()) return;
    nlohmann::ordered_json line;
    // The event name goes in first and the ordered json keeps the fields behind it in the order
    // given. A field that is itself called "event" would replace the name.
    line["event"] = event;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    engine::Trace::Emit("bot", line);
}

void Bot::Progress() {
    m_lastProgress = engine::Time::UnscaledNow();
}

// ---------------------------------------------------------------- the frame

void Bot::Render() {
    if (m_done) return;
    m_finger.BeginFrame(engine::Time::UnscaledDeltaTime());
    // NoteScene goes first because a new scene throws away the flight and the status that the next
    // two calls work on. It and NoteStatus can both end the run, which is why m_done is tested
    // again before acting.
    NoteScene();
    TrackFlight();
    NoteStatus();
    if (m_status == GameScreen::Play) m_motion.ObserveStop(engine::Time::Now());
    // While an ad or the debugger takes the frame, HandleAds returns true and no phase advances.
    if (!m_done && !HandleAds()) Act();
    // Has to follow the last change to the finger in this frame: the bullet's next step is
    // mirrored from the scale, hold and position stored here.
    RememberWhatTheBulletWillSee();
    // Counted in unscaled time, so slow motion does not stretch the wait. Every call to Progress
    // starts it again.
    if (!m_done && engine::Time::UnscaledNow() - m_lastProgress > m_options.stallSeconds)
        GiveUp("nothing happened for " + std::to_string(int(m_options.stallSeconds)) + " s");
}

void Bot::Act() {
    switch (m_phase) {
        case Phase::Playing:
            Play();
            break;
        case Phase::Aiming:
            Aim();
            break;
        case Phase::Steering:
            Steer();
            break;
        case Phase::Lifting:
            // The lift comes a frame after LiftIfOnItsWay made its last small drag, which gives
            // the bullet one step to sample that movement while the finger is still down.
            m_finger.Release();
            Emit("lift");
            m_phase = Phase::ShotDone;
            break;
        case Phase::ShotDone:
            // The finger is up already, but the next tap waits until TrackFlight has seen the
            // bullet put away.
            if (!m_flight.active) {
                m_phase = Phase::Playing;
                m_phaseSince = engine::Time::UnscaledNow();
            }
            break;
    }
}

void Bot::NoteScene() {
    const int loads = engine::Engine::Current().SceneLoadCount();
    // The rest runs once per scene load. What belongs to the scene is dropped, while an open
    // m_record is kept, so a restarted level goes on counting its losses and shots.
    if (loads == m_sceneLoads) return;
    m_sceneLoads = loads;
    m_status.reset();
    m_continuedThisScene = false;
    m_lossHandled = false;
    m_phase = Phase::Playing;
    m_phaseSince = engine::Time::UnscaledNow();
    m_flight = {};
    m_motion.Clear();
    m_arrivedStop = -1;
    if (m_finger.IsDown()) m_finger.Release();
    Progress();

    const std::optional<int> number = LevelView::Number();
    if (!number) return;
    // A record still open under another level number means that level never reached its end here,
    // so it is filed as not won before the new one starts.
    if (m_record && m_record->level != *number) FinishLevel(false, "the level changed before it ended");
    if (m_record) return;  // the same level again, after a restart

    const std::optional<LevelView> level = LevelView::Take();
    LevelReport r;
    r.level = level->level;
    r.stops = level->stops;
    r.enemies = level->enemies;
    r.props = level->props;
    r.layout = level->layout;
    m_record = r;
    m_recordGameStart = engine::Time::Now();
    m_recordWallStart = std::chrono::steady_clock::now();
    // Counted per record and not per scene: after a restart it is no longer 0, so MissThisShot
    // does not take the next shot for the level's first.
    m_shotsThisLevel = 0;
    Emit("level", {{"level", r.level},
                   {"stops", r.stops},
                   {"enemies", r.enemies},
                   {"props", r.props},
                   {"policy", PolicyName(m_options.policy)}});
}

void Bot::NoteStatus() {
    const std::optional<GameScreen> seen = TakeGameScreen();
    if (!seen) return;
    const GameScreen status = *seen;
    // Only a change of status goes further. The first status after a scene load is remembered
    // without being counted as a win or a loss.
    if (m_status && *m_status == status) return;
    const bool first = !m_status.has_value();
    m_status = status;
    m_screenSince = engine::Time::UnscaledNow();
    // Forgetting the stop makes ShootAtStop time the arrival afresh when play resumes, for
    // instance after a continue.
    m_arrivedStop = -1;
    Progress();
    if (first) return;
    Emit("saw", {{"status", GameScreenName(status)}});
    if (!m_record) return;
    if (status == GameScreen::Win) {
        m_record->won = true;
        m_record->cleared = m_record->losses == 0;
        FinishLevel(true, m_record->cleared ? "" : "won after a loss");
    } else if (status == GameScreen::Lose) {
        ++m_record->losses;
        m_lossHandled = false;
        // Under Miss any loss is meant; under Continue and Restart only the level's first, and
        // only if the shot was missed on purpose. An unmeant loss writes the note, and a note
        // already there is kept.
        const bool meant = m_options.policy == Policy::Miss ||
                           ((m_options.policy == Policy::Continue || m_options.policy == Policy::Restart) &&
                            m_record->losses == 1 && m_missing);
        if (m_record->note.empty() && !meant) {
            m_record->note = "stop lost";
            if (const RunnerView runner = RunnerView::Take(kAtStop); runner.present)
                m_record->note = "stop " + std::to_string(runner.stop) + " lost";
            // Added when the plan itself fell short, as in "stop 2 lost: the best plan brings down
            // 1 of 3". If the plan had promised to clear the stop, the note ends with the stop.
            if (m_predicted.enemies > 0 && !m_predicted.cleared) {
                m_record->note += ": the best plan brings down " + std::to_string(m_predicted.down) + " of " +
                                  std::to_string(m_predicted.enemies);
            }
        }
        // The first case that fits ends the level. If none does, the record stays open and
        // AnswerLoss deals with the lose screen in a later frame.
        if (m_options.endAtFirstLoss) {
            FinishLevel(false, m_record->note);
        } else if (m_options.policy == Policy::Miss) {
            FinishLevel(false, "missed on purpose");
        } else if (m_record->losses >= m_options.maxLosses) {
            GiveUp("level " + std::to_string(m_record->level) + " lost " + std::to_string(m_record->losses) +
                   " times (" + m_record->note + ")");
        }
    }
}

void Bot::FinishLevel(bool won, const std::string& note) {
    // The record is reset further down, so a second call for the same level does nothing.
    if (!m_record) return;
    LevelReport r = *m_record;
    r.won = won;
    r.cleared = won && r.losses == 0;
    // A note written at the time of a loss outranks the one passed in, so a level won after losing
    // stop 2 still says "stop 2 lost".
    if (!note.empty() && r.note.empty()) r.note = note;
    if (r.cleared) r.note.clear();
    r.gameSeconds = engine::Time::Now() - m_recordGameStart;
    r.wallMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_recordWallStart)
            .count();
    m_levels.push_back(r);
    // The note argument may refer to the string inside m_record, as it does when NoteStatus ends a
    // level at its first loss. It must not be read after this reset.
    m_record.reset();
    Emit("level_end", r.ToJson());

    // Each policy means one ending: clear wins every stop at its first shot, miss loses,
    // continue and restart win after the one loss they make on purpose.
    bool asMeant = false;
    switch (m_options.policy) {
        case Policy::Clear:
            asMeant = r.cleared;
            break;
        case Policy::Miss:
            asMeant = !won;
            break;
        case Policy::Continue:
        case Policy::Restart:
            // Exactly one loss is asked for: a level won at the first attempt misses the point of
            // these policies as much as one lost twice.
            asMeant = won && r.losses == 1;
            break;
    }
    // One level that did not end as meant marks the whole run; later levels do not set the code
    // back to 0.
    if (!asMeant) m_exitCode = 1;
    ++m_counted;
    // With levels at 0 there is no limit, and the run goes on until a level finishes under
    // endAtFirstLoss or the bot gives up.
    if (m_options.endAtFirstLoss || (m_options.levels > 0 && m_counted >= m_options.levels)) {
        m_done = true;
        if (m_finger.IsDown()) m_finger.Release();
        Emit("done", {{"levels", m_counted}, {"exit", m_exitCode}});
        if (m_options.quitWhenDone) engine::Input::QueueQuit();
    }
}

void Bot::GiveUp(const std::string& why) {
    engine::Log::Error("autoplay: giving up: {}", why);
    Emit("give_up", {{"why", why}});
    if (m_record) {
        // Written over any earlier note, because FinishLevel would otherwise keep the old one and
        // lose the reason for giving up.
        m_record->note = why;
        FinishLevel(false, why);
    }
    m_exitCode = 1;
    m_done = true;
    if (m_finger.IsDown()) m_finger.Release();
    if (m_options.quitWhenDone) engine::Input::QueueQuit();
}

// ---------------------------------------------------------------- the bullet

void Bot::TrackFlight() {
    // Between shots there is nothing to mirror. The phases are tested as well as the flight, since
    // during Aiming the bullet has yet to be released and this is where its release is noticed.
    if (m_phase != Phase::Aiming && m_phase != Phase::Steering && m_phase != Phase::Lifting &&
        m_phase != Phase::ShotDone && !m_flight.active) {
        return;
    }
    const BulletView bullet = BulletView::Take();
    if (bullet.object.Get() != m_mirrorBullet.Get()) {
        // Another bullet (a new scene): it has seen nothing of this finger yet.
        m_mirrorBullet = bullet.object;
        m_memory = {};
        m_flight = {};
    }
    const bool active = bullet.object && bullet.active;
    if (active && !m_flight.active) {
        // Released in this frame's routines: its first flight step is the next frame.
        m_flight = {};
        m_flight.active = true;
        m_flight.state.rotate = bullet.steered;
        m_flight.state.position = bullet.position;
        m_flight.state.rotation = bullet.rotation;
        m_flight.lastForward = bullet.forward;
        ++m_shotsThisLevel;
        if (m_record) ++m_record->shots;
        Progress();
        Emit("released", {{"at", Point(m_flight.state.position)}, {"facing", Point(m_flight.lastForward)}});
        return;
    }
    if (!active) {
        if (m_flight.active) {
            m_flight.active = false;
            Emit("put_away", {{"turn", std::round(m_flight.turn * 10.0f) / 10.0f}});
            Progress();
        }
        return;
    }
    // One step of flight ran: mirror what the bullet did with the finger it saw.
    const float dt = engine::Time::DeltaTime();
    // The turn is taken from the old samples before the finger is sampled again, with the values
    // stored at the end of the last frame. The returned turn is not needed, as the bullet's real
    // rotation is read below; the call is made for what it changes in m_memory.
    SteeringRule::Rotation(m_memory, m_flight.state.rotate, m_scaleSeen, dt);
    SteeringRule::Sample(m_memory, m_heldSeen, m_scaleSeen,
                         SteeringRule::ToScreen(m_fingerSeen, float(engine::Screen::Height())));
    m_flight.state.memory = m_memory;
    m_flight.state.position = bullet.position;
    m_flight.state.rotation = bullet.rotation;
    const NearTarget near = NearTarget::Take();
    if (near.position) {
        const float d = FlightModel::Margin(m_flight.state.position, near);
        // The target counts as near once the margin grows from one step to the next or falls to
        // zero: 1.2 followed by 0.9 steers on, 0.9 followed by 1.0 ends it. With rotate off, the
        // mirrored steering gives no more turn and Steer lifts the finger.
        if (d > m_flight.state.margin || d <= 0.0f) {
            if (!m_flight.nearSeen) Emit("near_target");
            m_flight.nearSeen = true;
            m_flight.state.rotate = false;
        }
        m_flight.state.margin = d;
    }
    const engine::Vector3 forward = bullet.forward;
    // Adds up the size of each step's turn, so 10 degrees to the left and 10 back count as 20 and
    // not as 0.
    if (m_flight.steered) m_flight.turn += AngleBetween(m_flight.lastForward, forward);
    m_flight.lastForward = forward;
    if (m_record) m_record->maxTurn = std::max(m_record->maxTurn, double(m_flight.turn));
}

void Bot::RememberWhatTheBulletWillSee() {
    m_scaleSeen = engine::Time::TimeScale();
    m_heldSeen = m_finger.IsDown();
    m_fingerSeen = m_finger.Position();
}

// ---------------------------------------------------------------- the screens

bool Bot::HandleAds() {
    const std::optional<AdOverlay> overlay = AdOverlay::Take();
    if (!overlay) return false;
    // The debugger is dealt with before any ad. Unlike an ad it does not call Progress, so one
    // that cannot be closed does not hold off the stall check.
    if (overlay->debuggerShown) {
        if (overlay->debuggerClose && !m_finger.IsDown()) {
            m_finger.Tap(*overlay->debuggerClose);
            Emit("tap", {{"what", "debugger close"}, {"at", Point(*overlay->debuggerClose)}});
        }
        return true;
    }
    if (!overlay->adShowing) return false;
    Progress();  // a countdown running is the game going on
    if (m_finger.IsDown()) {
        // A pending tap is left to end by itself; a finger held for a shot is lifted, and the
        // close button is tapped in a later frame.
        if (!m_finger.TapPending()) m_finger.Release();
        return true;
    }
    if (overlay->adClose && engine::Time::UnscaledNow() - m_lastTap >= kTapGap) {
        m_finger.Tap(*overlay->adClose);
        m_lastTap = engine::Time::UnscaledNow();
        Emit("tap", {{"what", overlay->rewarded ? "rewarded close" : "interstitial close"},
                     {"at", Point(*overlay->adClose)},
                     {"reward", overlay->rewardGranted}});
    }
    return true;
}

// Returns true only when a tap was really made, which AnswerLoss relies on to count continues and
// restarts. False leaves everything as it was, so the caller can try again in the next frame.
bool Bot::TapObject(engine::GameObject* object, const char* what) {
    if (!object || m_finger.IsDown()) return false;
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const auto corners = rect->ScreenCorners();
    engine::Vector2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    // Where it is drawn and nothing covers it: the middle first, then around it.
    for (float fy : {0.5f, 0.3f, 0.7f}) {
        // For a box from x 100 to 300 the points tried are 200, 160 and 240, and the next row is
        // taken only when all three fail.
        for (float fx : {0.5f, 0.3f, 0.7f}) {
            const engine::Vector2 screen{lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy};
            if (screen.x < 0 || screen.y < 0 || screen.x > float(engine::Screen::Width()) ||
                screen.y > float(engine::Screen::Height()))
                continue;
            const engine::EventSystem::Hit hit = engine::EventSystem::Raycast(screen);
            // Something else lying over the button at this point takes the hit, so the point is
            // passed over.
            if (!hit.object || !IsWithin(hit.object, object)) continue;
            const engine::Vector2 window = ToWindow(screen);
            m_finger.Tap(window);
            m_lastTap = engine::Time::UnscaledNow();
            Emit("tap", {{"what", what}, {"at", Point(window)}});
            Progress();
            return true;
        }
    }
    return false;
}

std::optional<engine::Vector2> Bot::JoystickPoint() const {
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    engine::GameObject* joystick = JoystickObject();
    // Near the middle, so the finger has room to drag every way.
    for (float fy : {0.55f, 0.5f, 0.62f, 0.45f, 0.7f, 0.38f}) {
        for (float fx : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
            // fy counts from the top while screen y runs up: on a height of 1000, 0.55 gives a
            // screen y of 450, a little below the middle.
            const engine::Vector2 screen{w * fx, h * (1.0f - fy)};
            const engine::EventSystem::Hit hit = engine::EventSystem::Raycast(screen);
            // With a joystick the touch has to land on it or on one of its children. Without one
            // it has to land on no interface object at all, or a button might take it.
            if (joystick) {
                if (hit.object && IsWithin(hit.object, joystick)) return ToWindow(screen);
            } else if (!hit.object) {
                return ToWindow(screen);
            }
        }
    }
    return std::nullopt;
}

void Bot::Play() {
    const std::optional<GameScreen> status = TakeGameScreen();
    const std::optional<ScreenView> ui = ScreenView::Take();
    if (!status || m_finger.IsDown()) return;
    const double now = engine::Time::UnscaledNow();
    if (now - m_lastTap < kTapGap) return;
    // The settling time holds for the start, win and lose screens. During play ShootAtStop keeps
    // its own delay, counted from the runner's arrival.
    const bool settled = now - m_screenSince >= kScreenSettle;
    switch (*status) {
        case GameScreen::Start:
            if (ui && settled) TapStart(*ui);
            break;
        case GameScreen::Play:
            ShootAtStop(ui);
            break;
        case GameScreen::Win:
            if (ui && settled && Shown(ui->winUI)) TapObject(ObjectOf(ui->nextBtn), "next");
            break;
        case GameScreen::Lose:
            if (ui && settled && Shown(ui->loseUI)) AnswerLoss(*ui);
            break;
    }
}

void Bot::TapStart(const ScreenView& ui) {
    // Without a startUI the button alone decides; where there is one, it has to be showing.
    if (!ui.startUI || Shown(ui.startUI)) TapObject(ObjectOf(ui.startBtn), "start");
}

void Bot::ShootAtStop(const std::optional<ScreenView>& ui) {
    // The hint is armed a second after the runner arrives at an obstacle stop (it may still show
    // from the stop before, which a tap on a cleared stop leaves up).
    const RunnerView runner = RunnerView::Take(kAtStop);
    if (!runner.onRoute) return;
    // Once the runner is no longer at an obstacle the stop is forgotten, so the next arrival is
    // timed from its own first frame.
    if (!runner.atObstacle) {
        m_arrivedStop = -1;
        return;
    }
    const double game = engine::Time::Now();
    if (m_arrivedStop != runner.stop) {
        m_arrivedStop = runner.stop;
        m_arrivedAt = game;
        Progress();
        return;
    }
    // Besides the arming delay and the hint, a shot waits for a walker about to turn, but only up
    // to kMostWalkerWait after the arrival. A walker with a short beat, which is nearly always
    // about to turn, therefore cannot hold the bot up for good.
    if (game - m_arrivedAt >= kArmTapDelay + kArmMargin && ui && Shown(ui->tapToShoot) &&
        !(game - m_arrivedAt < kMostWalkerWait && WalkerTurnsDuringShot()))
        StartShot();
}

void Bot::AnswerLoss(const ScreenView& ui) {
    const bool offer = Shown(ui.loseContinue) && ObjectOf(ui.continueBtn);
    // The continue is taken once a level; later losses restart it.
    const bool continueLeft = !m_continuedThisScene && (!m_record || m_record->continues == 0);
    if (offer && m_options.policy == Policy::Continue && continueLeft) {
        if (TapObject(ObjectOf(ui.continueBtn), "continue")) {
            m_continuedThisScene = true;
            if (m_record) ++m_record->continues;
        }
        // Leaves even if the tap found no free point, so the continue is tried again in the next
        // frame instead of a restart being tapped.
        return;
    }
    if (m_lossHandled) return;
    if (TapObject(RestartButton(ui), "restart")) {
        // Allows one restart tap for each loss; a new scene or another loss clears the flag.
        m_lossHandled = true;
        if (m_record) ++m_record->restarts;
    }
}

engine::GameObject* Bot::RestartButton(const ScreenView& ui) {
    // The one on the panel shown, else whichever is there.
    engine::GameObject* restart = nullptr;
    if (Shown(ui.loseContinue)) restart = ObjectOf(ui.restartTwoBtn);
    if (!restart && Shown(ui.loseRestart)) restart = ObjectOf(ui.restartBtn);
    // Neither panel gave a visible button, so any visible restart button will do. The result is
    // null if there is none, and TapObject then does nothing.
    if (!restart) restart = ObjectOf(ui.restartBtn) ? ObjectOf(ui.restartBtn) : ObjectOf(ui.restartTwoBtn);
    return restart;
}

// ---------------------------------------------------------------- the shot

bool Bot::MissThisShot() const {
    if (m_options.policy == Policy::Miss) return true;
    // Continue and restart miss the first shot of a level on purpose, to reach the lose screen.
    const bool lossPolicy = m_options.policy == Policy::Continue || m_options.policy == Policy::Restart;
    // Shots are counted when the bullet is released, so the count is still 0 when StartShot asks
    // before the level's first press.
    return lossPolicy && m_record && m_record->losses == 0 && m_shotsThisLevel == 0;
}

bool Bot::WalkerTurnsDuringShot() const {
    // A walker that turns round at the end of its beat while the bullet is on its way swings its
    // body round with it, which the plan (moving the volumes, not turning them) does not follow. A
    // player times the tap for the walker well into its stride; so does the bot.
    for (const EnemyView& v : StopSurvey::Walkers(m_motion)) {
        // The route repeats the beat three times, so 12 entries make a beat of 4 points with
        // route[3] as its last. Fewer than 6 entries would leave less than two points to walk
        // between.
        if (!v.Moving() || v.route.size() < 6) continue;
        const std::size_t points = v.route.size() / 3;  // the beat, three times round
        auto flat = [](engine::Vector3 a, engine::Vector3 b) {
            a.y = b.y = 0.0f;
            return engine::Vector3::Distance(a, b);
        };
        // Both times are straight distances over the ground divided by the speed. A walker 2.4
        // units from the front of its route at 1.5 units a second turns in 1.6 s, which is under
        // kWalkerTurnAhead, so the shot waits.
        const float toTurn = flat(v.position, v.route.front()) / v.speed;
        const float sinceTurn = flat(v.route[points - 1], v.position) / v.speed;
        if (toTurn < kWalkerTurnAhead || sinceTurn < kWalkerTurnSettle) return true;
    }
    return false;
}

void Bot::StartShot() {
    const std::vector<engine::Vector3> enemies = StopEnemyPositions();
    const std::optional<engine::Vector2> at = JoystickPoint();
    // No free point for the finger: nothing has changed yet, so the next frame simply tries again.
    if (!at) return;
    if (enemies.empty()) {
        // Nothing left to shoot at this stop: a tap sends the runner on.
        m_finger.Tap(*at);
        m_lastTap = engine::Time::UnscaledNow();
        Emit("tap", {{"what", "move on"}, {"at", Point(*at)}});
        Progress();
        return;
    }
    // Settled before the press and kept, because Aim chooses the plan by it and NoteStatus later
    // tells a meant loss from a real one by it.
    m_missing = MissThisShot();
    // A press and not a tap: the finger stays down from here, since the same touch goes on to
    // steer the bullet.
    m_finger.Press(*at);
    m_phase = Phase::Aiming;
    m_phaseSince = engine::Time::UnscaledNow();
    m_steerFrames = 0;
    m_flight = {};
    nlohmann::ordered_json seen = nlohmann::ordered_json::array();
    for (const engine::Vector3& e : enemies) seen.push_back(Point(e));
    const int stop = RunnerView::Take(kAtStop).stop;
    Emit("press", {{"at", Point(*at)}, {"stop", stop}, {"enemies", seen}, {"miss", m_missing}});
    Progress();
}

// One flag per enemy in the order of m_survey, asked live, so an enemy brought down since the
// survey was taken is not counted as standing. The list is empty before the first survey.
std::vector<bool> Bot::DownFlags() const {
    std::vector<bool> down;
    if (!m_survey) return down;
    for (const EnemyView& v : m_survey->enemies) down.push_back(IsDown(v.enemy));
    return down;
}

std::vector<bool> Bot::GoneFlags() const {
    std::vector<bool> gone;
    if (!m_survey) return gone;
    for (const PropView& p : m_survey->props) gone.push_back(IsSetOff(p.prop));
    return gone;
}

RolloutStart Bot::MakeRolloutStart() const {
    RolloutStart start;
    start.bullet = m_flight.state;
    start.finger = m_finger.Position();
    start.held = m_finger.IsDown();
    start.timeScale = engine::Time::TimeScale();
    // Kept above zero so that a frame in which no time passed does not give the rollout a step of
    // no length.
    start.unscaledDt = std::max(1e-4f, engine::Time::UnscaledDeltaTime());
    start.nearDone = m_flight.nearSeen;
    start.enemyDown = DownFlags();
    start.propGone = GoneFlags();
    return start;
}

std::optional<engine::Vector3> Bot::ResolveLive(const PlanPoint& point, engine::Vector3 from) const {
    if (point.enemy && IsDown(point.enemy)) return std::nullopt;
    // The survey shows the enemies as they stood at m_surveyTime, so the planner is told how many
    // game seconds have passed since.
    const float elapsed = float(engine::Time::Now() - m_surveyTime);
    return m_planner->Resolve(point, from, elapsed, DownFlags(), GoneFlags());
}

void Bot::Aim() {
    const double waited = engine::Time::UnscaledNow() - m_phaseSince;
    if (!m_flight.active) {
        // Without a bullet in kReleaseWait seconds the touch is given up, and Playing may press
        // again.
        if (waited > kReleaseWait) {
            m_finger.Release();
            Emit("lift", {{"why", "no bullet came"}});
            m_phase = Phase::Playing;
        }
        return;
    }
    // An earlier drag would be lost: SteeringRule::Sample takes no notice of the finger until time
    // runs slower than the steering scale.
    if (!(engine::Time::TimeScale() < kSteerScale)) return;  // the first quarter second runs at 0.7

    // Slow motion has set in: look at the stop and choose the shot.
    m_survey = std::make_unique<StopSurvey>(StopSurvey::Take(m_motion));
    // The planner is made from this very survey, so the two are replaced as a pair. m_surveyTime
    // goes with them, as elapsed times are counted from it.
    m_planner = std::make_unique<ShotPlanner>(*m_survey);
    m_surveyTime = engine::Time::Now();
    const RolloutStart start = MakeRolloutStart();
    ShotPlan plan;
    if (m_missing) {
        plan = ShotPlanner::MissPlan(start.bullet.position, start.bullet.Forward());
        // Clears the forecast of an earlier shot, so that a loss is not explained by a plan that
        // was not flown this time.
        m_predicted = {};
    } else {
        const ShotPlanner::Choice choice = m_planner->Choose(start);
        plan = choice.plan;
        m_predicted = choice.outcome;
        if (m_record) {
            const double share = choice.ClearShare();
            // A negative share means none has been noted yet. After that the level keeps its
            // lowest: 0.8, then 0.5, then 0.9 leaves 0.5.
            m_record->clearShare = m_record->clearShare < 0.0 ? share : std::min(m_record->clearShare, share);
        }
        nlohmann::ordered_json considered = nlohmann::ordered_json::array();
        for (const auto& t : choice.considered) {
            considered.push_back({{"plan", t.label},
                                  {"down", t.down},
                                  {"stopped", t.stopped},
                                  {"turn", std::round(t.turn * 10.0f) / 10.0f}});
        }
        Emit("plan", {{"plan", plan.label},
                      {"tried", choice.tried},
                      {"considered", considered},
                      {"down", choice.outcome.down},
                      {"of", choice.outcome.enemies},
                      {"turn", std::round(choice.outcome.turn * 10.0f) / 10.0f}});
    }
    nlohmann::ordered_json props = nlohmann::ordered_json::array();
    for (const PropView& p : m_survey->props) props.push_back(Point(p.volume));
    nlohmann::ordered_json enemies = nlohmann::ordered_json::array();
    for (const EnemyView& e : m_survey->enemies)
        enemies.push_back(
            {{"body", Point(e.body)}, {"moving", Point(e.velocity)}, {"route", e.route.size()}});
    Emit("saw", {{"stop", m_survey->stop},
                 {"enemies", enemies},
                 {"props", props},
                 {"bullet", Point(start.bullet.position)}});
    m_guidance = Guidance(plan, start.bullet.position);
    m_replans = 0;
    m_flight.steered = true;
    m_phase = Phase::Steering;
    m_steerFrames = 0;
}

void Bot::EndShot(const char* why) {
    m_finger.Release();
    Emit("lift", {{"why", why}, {"turn", std::round(m_flight.turn * 10.0f) / 10.0f}});
    // TrackFlight stops adding to the flight's turn from here, so the bullet's own movement after
    // the lift is not counted as steering.
    m_flight.steered = false;
    m_phase = Phase::ShotDone;
}

void Bot::Steer() {
    if (!m_flight.active) return EndShot("bullet put away");
    if (m_flight.nearSeen) return EndShot("near target");
    if (engine::Time::TimeScale() > kSteerScale) return EndShot("normal time");
    ++m_steerFrames;
    // Only the survey, the planner and their time are renewed here. The plan stays, and
    // ResolveLive works out its points against the new survey.
    if (m_steerFrames % kSurveyEvery == 0) {
        m_survey = std::make_unique<StopSurvey>(StopSurvey::Take(m_motion));
        m_planner = std::make_unique<ShotPlanner>(*m_survey);
        m_surveyTime = engine::Time::Now();
    }
    const float dtU = std::max(1e-4f, engine::Time::UnscaledDeltaTime());
    const float scale = engine::Time::TimeScale();
    const float dt = dtU * scale;
    const bool miss = m_guidance.Plan().miss;
    if (!miss && !WalkerLeft() && m_steerFrames % ShotPlanner::kLiftCheckEvery == 0 &&
        LiftIfOnItsWay(dt, scale))
        return;
    // Only a plan that promised to clear the stop is checked again. kRecheckEvery is a multiple of
    // kSurveyEvery, so the check works on a survey taken in this same frame: at frame 30 both are
    // due.
    if (!miss && m_predicted.cleared && m_replans < kMostReplans && m_steerFrames % kRecheckEvery == 0)
        RecheckCourse();
    DragTowardAim(dt, scale);
}

bool Bot::WalkerLeft() const {
    // A walking enemy may turn at the end of its walk: the finger stays on (the aim keeps
    // following it) until the near-target event ends the steering.
    bool walkerLeft = false;
    for (const EnemyView& v : m_survey->enemies) walkerLeft |= v.Moving() && !IsDown(v.enemy);
    return walkerLeft;
}

bool Bot::LiftIfOnItsWay(float dt, float scale) {
    // The next frame's turn is fixed already; would a straight flight after it do?
    FlightState next = m_flight.state;
    // Moves on the old heading first and turns afterwards, to reach the state in which the next
    // frame would leave the bullet. All of it happens on copies, because TrackFlight mirrors the
    // real step later.
    next.position += next.Forward() * (next.speed * dt);
    SteeringMemory memory = next.memory;
    const engine::Vector3 fixed = SteeringRule::Rotation(memory, next.rotate, scale, dt);
    if (fixed != engine::Vector3{})
        next.rotation = (next.rotation * engine::Quaternion::Euler(fixed)).Normalized();
    // The state tested lies one frame ahead, so the enemies have to be judged one frame later too.
    const float elapsed = float(engine::Time::Now() - m_surveyTime) + dt;
    const PlanOutcome ahead =
        m_planner->Straight(next, elapsed, false, 0.0f, DownFlags(), GoneFlags(), ShotPlanner::kLiftMargin);
    if (!ahead.cleared) return false;
    // A last tiny movement, so the bullet keeps no turn, then the lift.
    m_finger.DragBy({SteeringController::kSmallestMove, 0.0f});
    m_phase = Phase::Lifting;
    Emit("on_its_way", {{"down", ahead.down},
                        {"of", ahead.enemies},
                        {"from", Point(next.position)},
                        {"heading", Point(next.Forward())}});
    return true;
}

void Bot::RecheckCourse() {
    // Still on course? Otherwise choose again from here (a plan that never cleared the stop is
    // flown as it is: choosing again would find nothing better).
    RolloutStart start = MakeRolloutStart();
    const PlanOutcome now = m_planner->Rollout(m_guidance.Plan(), start, &m_guidance);
    if (now.cleared) return;
    // The attempt counts towards kMostReplans whether or not the new choice is taken up.
    ++m_replans;
    const ShotPlanner::Choice choice = m_planner->Choose(start);
    // The new plan has to clear the stop or bring down more than the present course does: 2
    // against 2 keeps the old plan, 3 against 2 replaces it.
    if (!choice.outcome.cleared && choice.outcome.down <= now.down) return;
    m_guidance = Guidance(choice.plan, start.bullet.position);
    m_predicted = choice.outcome;
    Emit("replan",
         {{"plan", choice.plan.label}, {"down", choice.outcome.down}, {"of", choice.outcome.enemies}});
}

void Bot::DragTowardAim(float dt, float scale) {
    // Points are worked out live at each call, so an enemy that has just gone down gives no aim
    // any more.
    const Guidance::Resolver resolve = [this](const PlanPoint& p, engine::Vector3 from) {
        return ResolveLive(p, from);
    };
    FingerRoom room;
    room.position = m_finger.Position();
    room.min = m_finger.MinCorner();
    room.max = m_finger.MaxCorner();
    room.allowance = m_finger.Allowance();
    room.screenHeight = float(engine::Screen::Height());
    room.held = m_finger.IsDown();
    const FrameOutlook outlook{dt, scale, dt, scale};
    const SteeringDecision d = SteeringController::Decide(
        m_flight.state, room, outlook,
        [&](engine::Vector3 at, engine::Vector3) { return m_guidance.Aim(at, resolve); });
    // With no drag to make the finger rests, and the turn already given fades by itself.
    if (d.drag != engine::Vector2{}) m_finger.DragBy(d.drag);
}

}  // namespace app::autoplay
