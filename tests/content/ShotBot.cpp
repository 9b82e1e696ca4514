/*
 * Plays a level by watching the game's state and answering with finger input, one frame at a time.
 * PlayLevel taps the start button, then calls ShootStop until the level ends or a stop fails; Next
 * taps on to the following level. ShootStop waits for the tap hint, fires, steers when the content
 * asks for it, and judges the result by who is still alive. Input goes through Press, Move and
 * Release, which also write it to the script when one is set, so a gesture queued around them
 * would be missing from a replay.
 */
#include "tests/content/ShotBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/Levels/GameStatusType.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/UI/UIManager.h"
#include "tests/game/support/ScreenKit.h"
#include "tests/game/support/ShootingKit.h"

namespace ContentTest {

namespace {

using Levels::GameStatusType;

constexpr float kRadToDeg = 57.2957795f;
/// How much of the remaining heading error one frame's drag asks for (the turn lands a frame
/// later, so a full correction would overshoot).
constexpr float kGain = 0.3f;
/// The chest of a standing character above its feet.
constexpr float kChest = 1.3f;
/// How far (horizontally) from the stop's near target the finger stops moving.
constexpr float kRestDistance = 1.8f;

// Without a level manager the status reads as Start, so Ended stays false and the waits simply run
// on to their limit.
GameStatusType Status() {
    return Levels::LevelManager::Instance ? Levels::LevelManager::Instance->GameStatus()
                                          : GameStatusType::Start;
}

bool Ended() {
    return Status() == GameStatusType::Win || Status() == GameStatusType::Lose;
}

// An explicit point wins and is read in the obstacle's own space, so it follows the obstacle
// wherever it is placed. Otherwise the enemy's chest is the target, and an index out of range or
// an enemy that is gone falls back to the obstacle's position.
engine::Vector3 PointOf(const content::PathPoint& p, Levels::Obstacle& obstacle) {
    if (p.point) return obstacle.transform().TransformPoint(*p.point);
    const auto& enemies = obstacle.Enemies();
    if (p.enemy >= 0 && p.enemy < static_cast<int>(enemies.size()) &&
        enemies[static_cast<std::size_t>(p.enemy)])
        return enemies[static_cast<std::size_t>(p.enemy)]->transform().Position() +
               engine::Vector3{0, kChest, 0};
    return obstacle.transform().Position();
}

/// A queued event goes in with the next frame; the script feeds events due by a frame's clock.
double ScriptTime() {
    // Half a frame puts the stamp between two clock readings: an event queued at 2.0000 is written
    // as 2.0083, too late for that frame and due by the next at 2.0167.
    return engine::Time::UnscaledNow() + 0.5 / 60.0;
}

float WindowY(float screenY) {
    // Game input counts y from the bottom and the script from the top: on a screen 1280 high, 576
    // becomes 704.
    return static_cast<float>(engine::Screen::Height()) - screenY;
}

}  // namespace

void ShotBot::Press(engine::Vector2 p) {
    GameTest::QueuePress(p);
    if (script) script->push_back(fmt::format("{:.4f} down {:.0f} {:.0f}", ScriptTime(), p.x, WindowY(p.y)));
}

void ShotBot::Move(engine::Vector2 p) {
    GameTest::QueueMove(p);
    if (script) script->push_back(fmt::format("{:.4f} move {:.0f} {:.0f}", ScriptTime(), p.x, WindowY(p.y)));
}

void ShotBot::Release(engine::Vector2 p) {
    GameTest::QueueRelease(p);
    if (script) script->push_back(fmt::format("{:.4f} up {:.0f} {:.0f}", ScriptTime(), p.x, WindowY(p.y)));
}

void ShotBot::Note(const std::string& what) {
    if (script) script->push_back(fmt::format("# {:.2f} {}", engine::Time::UnscaledNow(), what));
}

void ShotBot::Frame() {
    GameTest::InputFrame(m_world.Engine());
    if (onFrame) onFrame();
}

// The limit counts frames of 1/60 s, not game time, so slow motion does not stretch it. A
// condition that is always false turns this into a plain pause.
bool ShotBot::WaitFor(const std::function<bool()>& condition, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
        if (condition()) return true;
        Frame();
    }
    return condition();
}

const content::ObstacleDef* ShotBot::DefOf(const Levels::Obstacle& obstacle) const {
    // Obstacles are named "Obstacle <name>", placed ones "Obstacle <name> (<where>)".
    std::string name = obstacle.Name();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the prefix is 9 characters long. "Obstacle Crate (left)" comes out as "Crate", so a
    // content name must not itself contain a space followed by a bracket.
    if (name.rfind("Obstacle ", 0) != 0) return nullptr;
    name = name.substr(9);
    if (auto p = name.find(" ("); p != std::string::npos) name = name.substr(0, p);
    const int index = m_world.Data().FindObstacle(name);
    return index < 0 ? nullptr : &m_world.Data().obstacles[static_cast<std::size_t>(index)];
}

bool ShotBot::Start() {
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    if (!ui || !ui->_startBtn) return false;
    Frame();
    const engine::Vector2 at = GameTest::ScreenCenter(*ui->_startBtn);
    Press(at);
    Release(at);
    Note("PLAY");
    Frame();
    // The tap only asks for the start; the level counts as started once the status turns to Play,
    // within a second.
    return WaitFor([] { return Status() == GameStatusType::Play; }, 1.0);
}

ShotBot::StopReport ShotBot::ShootStop(double maxSeconds) {
    StopReport report;
    Players::Player* player = Players::Player::Instance.Get();
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    if (!player || !ui) {
        report.problem = "no player character or no screens";
        return report;
    }
    // The wait also stops when the level ends, so that a finished level does not use up the whole
    // limit. The two outcomes are told apart just below.
    if (!WaitFor([&] { return Ended() || (ui->TapToShoot && ui->TapToShoot->ActiveSelf()); }, maxSeconds)) {
        report.problem = "the tap hint never showed";
        return report;
    }
    if (Ended()) {
        report.problem = "the level ended before the stop";
        return report;
    }
    if (reactionSeconds > 0) WaitFor([] { return false; }, reactionSeconds);
    Levels::Way* way =
        Levels::LevelGenerator::Instance ? Levels::LevelGenerator::Instance->WayNow() : nullptr;
    // The returns above leave the stop number untouched, and PlayLevel takes a negative one to
    // mean that no shot was fired.
    report.stop = player->_pointId;
    Levels::WayPoint* stop = way ? (*way)[report.stop] : nullptr;
    Levels::Obstacle* obstacle = stop ? stop->Obstacle() : nullptr;
    if (!obstacle) {
        report.problem = "the hint showed at a stop without an obstacle";
        return report;
    }
    const content::ObstacleDef* def = DefOf(*obstacle);
    report.obstacle = def ? def->name : obstacle->Name();
    report.enemies = static_cast<int>(obstacle->Enemies().size());
    // An obstacle with no definition gets a plain tap unless the miss is on purpose. The steering
    // code may therefore use def without a check wherever missOnPurpose is false.
    const bool steer = missOnPurpose || (def && def->clear.kind == content::ClearKind::Steer);

    // Press in the lower middle of the screen, clear of every button.
    engine::Vector2 finger{static_cast<float>(engine::Screen::Width()) * 0.5f,
                           static_cast<float>(engine::Screen::Height()) * 0.45f};
    Press(finger);
    Note("shot at stop " + std::to_string(report.stop) + " (" + report.obstacle + ")");
    Frame();
    const int shotAt = report.stop;
    if (!steer) {
        Release(finger);
        Frame();
    } else {
        std::size_t next = 0;
        bool fingerDown = true;
        int stillFrames = 0;
        constexpr int kRestFrames = 12;
        for (double t = 0; t < maxSeconds && fingerDown; t += 1.0 / 60.0) {
            Players::Bullet* bullet = player->Bullet();
            const bool flying = bullet && bullet->gameObject().ActiveInHierarchy();
            if (missOnPurpose) {
                // A deliberate miss swipes right and half as far up at the full speed limit, and
                // lifts once the finger has reached x = 700.
                if (flying && engine::Time::TimeScale() < Players::Bullet::kSteerTimeScale &&
                    finger.x < 700.0f) {
                    finger = finger + engine::Vector2{kMaxDragPerFrame, kMaxDragPerFrame * 0.5f};
                    Move(finger);
                } else if (flying && finger.x >= 700.0f) {
                    Release(finger);
                    fingerDown = false;
                }
            } else if (flying && next < def->clear.path.size() &&
                       engine::Time::TimeScale() < Players::Bullet::kSteerTimeScale) {
                engine::Transform& b = bullet->transform();
                engine::Vector3 target = PointOf(def->clear.path[next], *obstacle);
                engine::Vector3 local = b.InverseTransformDirection(target - b.Position());
                // A point is done when it lies less than 0.25 ahead of the bullet, however far to
                // the side, or within 0.4 in any direction. Without the first test, a bullet that
                // had flown past would try to turn back. The next point is aimed at in this same
                // frame.
                if (local.z < 0.25f || local.Magnitude() < 0.4f) {
                    ++next;
                    if (next < def->clear.path.size()) {
                        target = PointOf(def->clear.path[next], *obstacle);
                        local = b.InverseTransformDirection(target - b.Position());
                    }
                }
                // Close to the stop's near target the slow motion is about to end: the finger rests,
                // so the bullet's last sample is "no movement" and the next flight starts straight.
                bool resting = false;
                if (engine::Transform* near = player->NearTarget()) {
                    engine::Vector3 d = near->Position() - b.Position();
                    // Height is left out, so a bullet passing well above or below the target still
                    // comes to rest in time.
                    d.y = 0.0f;
                    resting = d.Magnitude() < kRestDistance;
                }
                if (next < def->clear.path.size() && !resting) {
                    // Both angles are measured from the bullet's own heading, positive to the
                    // right and up: a target at (1, 0, 1) gives a yaw of 45 degrees and a pitch of
                    // 0.
                    const float yaw = std::atan2(local.x, local.z) * kRadToDeg;
                    const float pitch =
                        std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * kRadToDeg;
                    // A turn of one degree needs this many pixels at the coming frame's time step.
                    const float perDegree = 1.0f / (Players::Bullet::kTurnPerPixel *
                                                    static_cast<float>(engine::Time::TimeScale()) / 60.0f);
                    // With a gain of 0.3, a heading 10 degrees off asks for 3 degrees this frame.
                    // At half the time scale the same turn takes twice the pixels.
                    engine::Vector2 drag{yaw * kGain * perDegree, pitch * kGain * perDegree};
                    // Shortens the drag without changing its direction, so a sharp turn is spread
                    // over several frames.
                    if (drag.Magnitude() > kMaxDragPerFrame) drag = drag.Normalized() * kMaxDragPerFrame;
                    finger = finger + drag;
                    // SHOTBOT_DEBUG=1 prints the steering, for designers tuning a curve.
                    if (std::getenv("SHOTBOT_DEBUG"))
                        std::printf(
                            "t=%.3f next=%zu yaw=%.2f pitch=%.2f drag=(%.1f,%.1f) finger=(%.0f,%.0f) "
                            "pos=(%.2f,%.2f,%.2f) target=(%.2f,%.2f,%.2f)\n",
                            t, next, yaw, pitch, drag.x, drag.y, finger.x, finger.y, b.Position().x,
                            b.Position().y, b.Position().z, target.x, target.y, target.z);
                    report.dragged += drag.Magnitude();
                    if (finger.x < 0 || finger.y < 0 ||
                        finger.x > static_cast<float>(engine::Screen::Width()) ||
                        finger.y > static_cast<float>(engine::Screen::Height())) {
                        // Setting the problem here keeps this cause in the report, because the
                        // count of survivors is written only when no problem is known yet.
                        report.problem = "the drag ran off the screen";
                        Release(finger);
                        fingerDown = false;
                    } else {
                        Move(finger);
                    }
                }
            }
            // Done steering: the last point is behind the bullet, or the flight is over. The finger
            // rests a moment before it lifts: the bullet keeps the last movement it sampled for its
            // next flight, so lifting mid-swipe would bend the next shot by itself.
            const bool released = bullet && !flying && t > 1.0;
            if (fingerDown && !missOnPurpose && (next >= def->clear.path.size() || released || Ended())) {
                // The finger lifts on the 13th frame that qualifies, after 12 frames or 0.2 s at
                // rest.
                if (++stillFrames > kRestFrames) {
                    Release(finger);
                    fingerDown = false;
                }
            }
            Frame();
        }
    }
    // The verdict: the runner moves on, or the enemies shoot back.
    WaitFor([&] { return Ended() || player->_pointId != shotAt; }, maxSeconds);
    for (const auto& e : obstacle->Enemies()) {
        if (e && !e->Alive()) ++report.killed;
    }
    // A loss fails the stop even if its enemies all fell.
    report.cleared = Status() != GameStatusType::Lose && report.killed == report.enemies;
    if (!report.cleared && report.problem.empty())
        report.problem = std::to_string(report.enemies - report.killed) + " of " +
                         std::to_string(report.enemies) + " enemies survived";
    return report;
}

bool ShotBot::Next() {
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    // Works only while the next button is showing; otherwise nothing is pressed. It does not start
    // the new level, which is left to PlayLevel.
    if (!ui || !ui->_nextBtn || !ui->_nextBtn->gameObject().ActiveInHierarchy()) return false;
    // The button slides in first; tap it where it rests.
    WaitFor([] { return false; }, 1.2);
    const engine::Vector2 at = GameTest::ScreenCenter(*ui->_nextBtn);
    Press(at);
    Release(at);
    Note("NEXT");
    Frame();
    return true;
}

bool ShotBot::PlayLevel(std::vector<StopReport>& reports) {
    if (!Start()) return false;
    while (!Ended()) {
        StopReport r = ShootStop();
        // A win that arrives while waiting for another hint means there was no further stop, so it
        // is not reported as a failed one.
        if (r.stop < 0 && Status() == GameStatusType::Win) break;
        reports.push_back(r);
        if (r.stop < 0 || !r.cleared) break;
    }
    // After the last shot the game may still need time to settle its result. A level still
    // undecided after 20 s is noted as lost and returns false.
    WaitFor(Ended, 20.0);
    Note(Status() == GameStatusType::Win ? "won" : "lost");
    return Status() == GameStatusType::Win;
}

}  // namespace ContentTest
