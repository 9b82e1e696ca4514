// The player runner: running the route, holding at obstacle stops, the tap and the whole shot
// chain (gun, slow motion, camera, the end of slow motion), the verdict after it, winning,
// dying once, the continue, and the progress bar it keeps.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/Levels/GameStatusType.h"
#include "game/Players/Body.h"
#include "game/Players/Enemy.h"
#include "game/SliderController.h"
#include "game/UI/UIManager.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Vector3;
using Levels::GameStatusType;

// Two armed enemies well off the line of the player's shot, so the shot misses them.
void ArmedEnemies(Levels::Obstacle& obstacle) {
    GameTest::EnemyOptions options;
    // These enemies are there to survive the player's shot and fire back, so they are built
    // without a ragdoll.
    options.ragdoll = false;
    GameTest::AddEnemy(obstacle, {-3, 0, 0}, options);
    GameTest::AddEnemy(obstacle, {-3, 0, 2}, options);
}

// One bare enemy, except on the obstacle of stop 2, which holds none.
void OneBareEnemyButStopTwo(Levels::Obstacle& obstacle) {
    // The choice goes by the obstacle's name. Stop 2 keeps its obstacle, so the player still holds
    // there, but with no enemy it adds no marker to the progress bar.
    if (obstacle.Name().find("Stop 2") == std::string::npos) GameTest::AddBareEnemy(obstacle, {1, 0, 0});
}

// The defaults give four stops, 0 to 3, with obstacles on 1 and 3.
struct RunnerOptions {
    int level = 3;  // not a tutorial level
    int stops = 4;
    std::vector<int> obstacleStops = {1, 3};
    // Left empty, the level builder's own filling is used, which still puts enemies on the
    // obstacles: the last progress test counts two stops with enemies this way.
    GameTest::ObstacleFill fill;
    GameTest::PlayerOptions player;
    // A screen controller with the tap hint and the tutorial panel (both hidden at load).
    bool screens = false;
};

// Loads a level with a route and a player and offers short calls to drive and read it. The
// constructor leaves the game waiting, so a test calls Play() itself before the player runs.
struct Runner {
    GameTest::GameWorld world;
    GameTest::FlowLevel level;
    GameTest::PlayerParts parts;
    engine::Ref<UI::UIManager> screens;

    explicit Runner(const RunnerOptions& options = {}) {
        // The level number is read from the preferences, so it has to be stored before the level
        // loads.
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, options.level);
        GameTest::FlowLevelOptions flow;
        // Enough routes are made to reach the chosen level, 7 for level 7, and at least one even
        // if the level were 0.
        flow.routes = std::max(options.level, 1);
        flow.stops = options.stops;
        // No stop is left to generation, so the obstacles stand just where the options place them.
        flow.generationStops = {};
        flow.placedStops = options.obstacleStops;
        flow.fill = options.fill;
        world.LoadLevel([this, flow, options] {
            level = GameTest::BuildFlowLevel(flow);
            // The player is added after the level because it is built from the level's parts.
            parts = GameTest::AddPlayer(level, options.player);
            if (options.screens) AddScreens();
        });
        world.Step(1);
    }

    void AddScreens() {
        engine::BuildScope scope;
        engine::GameObject& go = engine::GameObject::Create("UIManager");
        auto& ui = go.AddComponent<UI::UIManager>();
        engine::GameObject& hint = engine::GameObject::Create("Tap to shoot", &go.transform());
        // Both panels are switched off while the scene is being built, so a panel seen active
        // later was shown by the game.
        hint.SetActive(false);
        engine::GameObject& tutor = engine::GameObject::Create("Tutorial", &go.transform());
        tutor.SetActive(false);
        ui.TapToShoot = &hint;
        ui._tutorUI = &tutor;
        screens = &ui;
    }
    // Both of these read through the screen controller, so they need a runner made with screens
    // set to true.
    bool HintShown() { return screens->TapToShoot->ActiveSelf(); }
    bool TutorShown() { return screens->_tutorUI->ActiveSelf(); }

    Players::Player& P() { return *parts.player; }
    Levels::Way& Route() { return *level.generator->WayNow(); }
    Levels::WayPoint& Stop(int i) { return *Route()[i]; }
    std::string State() { return parts.body->_animator->CurrentState(); }
    GameStatusType Status() { return level.manager->GameStatus(); }
    void Play() { level.manager->SetGameStatus(GameStatusType::Play); }

    // Frames go through the input kit and not through the world's plain step, so that a queued tap
    // is taken up along with the frame.
    void Frame(double dt = 1.0 / 60.0) { GameTest::InputFrame(world.Engine(), dt); }
    void Seconds(double seconds) { GameTest::InputSeconds(world.Engine(), seconds); }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts. The limit adds up the 1/60
    // s given to each frame, so slow motion does not stretch it.
    bool Until(const std::function<bool()>& condition, double maxSeconds = 10.0) {
        for (double t = 0; t < maxSeconds; t += 1.0 / 60.0) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    // The tap is only queued at first; the frame that follows delivers it, so the player has
    // reacted by the time this returns.
    void Tap() {
        GameTest::QueueTap();
        Frame();
    }
    // Height is left out, and x and z may each be off by just under 0.2, since the player need not
    // stand exactly on the point.
    bool AtStop(int i) {
        const Vector3 d = P().transform().Position() - Stop(i).Point()->Position();
        return std::abs(d.x) < 0.2f && std::abs(d.z) < 0.2f;
    }
    // Enemies write to the same trace, so the player flag is checked as well as the event.
    int PlayerShots(const char* event) {
        int n = 0;
        for (const auto& line : world.Trace("shot"))
            n += line["event"] == event && line["player"] == true ? 1 : 0;
        return n;
    }
    // What a killing hit does to the route and the level's counter, without the physics.
    void KillEnemiesOf(int stop) {
        // Both steps are needed: the flag tells the stop that its enemies are dead, and the count
        // tells the level how many are left. Nothing here skips an enemy that is already dead, so
        // call it once per stop or the count is lowered twice.
        for (const auto& enemy : Stop(stop).Enemies()) {
            enemy->SetAlive(false);
            level.generator->DecreaseEnemyCount();
        }
    }
    // Arrives at `stop`, waits for the hint to arm and taps.
    void TapAt(int stop) {
        // A failed assertion here leaves this helper but not the test that called it, so the
        // test's later checks still run.
        ASSERT_TRUE(Until([&] { return AtStop(stop); }, 5.0));
        // The hint arms 1 s after the arrival. The extra 0.05 s is three frames, so the tap does
        // not land on the border.
        Seconds(1.05);
        Tap();
    }
};

// ---------------------------------------------------------------- running

TEST(PlayerRun, ARouteWithNoObstacleIsWonOnTheFirstFrameOfPlay) {
    RunnerOptions options;
    options.obstacleStops = {};  // the generator trims the route to nothing
    Runner runner(options);
    EXPECT_EQ(runner.Route().Count(), 0);
    // Play starts the run at once, without a frame. The first frame then finds no stop to run to,
    // sets the win and puts the character back to standing.
    runner.Play();
    EXPECT_EQ(runner.State(), "Run");
    runner.Frame();
    EXPECT_EQ(runner.Status(), GameStatusType::Win);
    EXPECT_EQ(runner.State(), "Stay");
}

TEST(PlayerRun, WaitsForPlayThenRunsThroughEmptyStopsAndHoldsAtTheObstacle) {
    RunnerOptions options;
    options.obstacleStops = {2};
    Runner runner(options);
    const Vector3 start = runner.P().transform().Position();
    runner.Seconds(0.5);
    EXPECT_EQ(runner.P().transform().Position(), start);  // nothing moves before Play

    runner.Play();
    ASSERT_TRUE(runner.Until([&] { return runner.AtStop(2); }, 3.0));
    EXPECT_EQ(runner.P()._pointId, 2);  // stops 0 and 1 were run through
    // Arrival is judged within 0.2 units, so one more frame lets the player change from running to
    // standing.
    runner.Frame();
    EXPECT_EQ(runner.State(), "Stay");
    // Half a second more without a tap shows that the obstacle holds the player and that it was
    // not just passing by.
    runner.Seconds(0.5);
    EXPECT_TRUE(runner.AtStop(2));
}

TEST(PlayerRun, TheCurrentStopIsTheOneItRunsToAndNothingOffTheRoute) {
    Runner runner(RunnerOptions{});
    // The index starts at 0 before the player has moved, so the current stop is the one ahead and
    // not the last one reached.
    EXPECT_EQ(runner.P().CurrentStop(), &runner.Stop(0));
    // Messages are counted against this base, so anything logged during the load does not disturb
    // the check.
    const int logged = runner.world.Log().Count("out of range");
    // The indices cover one before the route, the first past its end and one well beyond it.
    for (int off : {-1, runner.Route().Count(), runner.Route().Count() + 3}) {
        runner.P()._pointId = off;
        EXPECT_EQ(runner.P().CurrentStop(), nullptr) << "stop " << off;
        EXPECT_EQ(runner.P().NearTarget(), nullptr) << "stop " << off;
    }
    EXPECT_EQ(runner.world.Log().Count("out of range"), logged);  // asking off the route is no fault
}

TEST(PlayerRun, ATapBeforeTheHintIsArmedDoesNothing) {
    RunnerOptions options;
    options.obstacleStops = {1};
    Runner runner(options);
    runner.Play();
    ASSERT_TRUE(runner.Until([&] { return runner.AtStop(1); }, 3.0));
    runner.Frame();
    runner.Tap();
    // The early tap is dropped and not kept for later: half a second on, the player is still
    // standing and no shot has been traced.
    runner.Seconds(0.5);
    EXPECT_EQ(runner.State(), "Stay");
    EXPECT_EQ(runner.PlayerShots("fired"), 0);
    runner.Seconds(0.6);  // armed 1 s after the arrival
    runner.Tap();
    EXPECT_EQ(runner.State(), "Fire");
    // The shot leaves halfway through the clip, at 0.2 s, so 0.25 s is enough to see it and too
    // short for a repeat to matter.
    runner.Seconds(0.25);  // half the 0.4 s "Fire" clip
    EXPECT_EQ(runner.PlayerShots("fired"), 1);
}

TEST(PlayerRun, AStopAlreadyClearedStillHoldsAndTheTapMovesOnWithoutRun) {
    Runner runner;
    runner.Play();
    // The enemies die before the player gets there, yet it still stops and waits for a tap. The
    // tap then goes straight to the next stop with no shot.
    runner.KillEnemiesOf(1);
    runner.TapAt(1);
    EXPECT_EQ(runner.P()._pointId, 2);
    EXPECT_EQ(runner.State(), "Stay");  // no "Run" is started
    const float z = runner.P().transform().Position().z;
    runner.Seconds(0.2);
    // More than 1 unit in 0.2 s means over 5 units per second, so the player is really running
    // although its animation still says it stands.
    EXPECT_GT(runner.P().transform().Position().z, z + 1.0f);  // and it runs on
    EXPECT_EQ(runner.PlayerShots("fired"), 0);
}

// ---------------------------------------------------------------- the shot

TEST(PlayerShot, AClearedStopIsJudgedAfterTheBulletAndTheSettlingTime) {
    Runner runner;
    runner.Play();
    runner.TapAt(1);
    ASSERT_TRUE(runner.Until([&] { return runner.PlayerShots("released") == 1; }, 2.0));
    // From the release until the bullet is put away, time runs slower and the camera hangs on the
    // bullet. Both have to be undone, as checked after the next wait.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.7f);
    EXPECT_EQ(runner.parts.camera->transform().Parent(), runner.parts.bullet->MoveLook());
    runner.KillEnemiesOf(1);  // the bullet's work, done by hand

    ASSERT_TRUE(runner.Until([&] { return runner.PlayerShots("put_away") == 1; }, 10.0));
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    // The camera is taken off the bullet and turned to the stop that was shot at, where it stays
    // until the verdict.
    EXPECT_EQ(runner.parts.camera->transform().Parent(), nullptr);
    EXPECT_EQ(runner.parts.camera->LookAt(), runner.Stop(1).MoveLook());
    EXPECT_EQ(runner.P()._pointId, 1);  // the verdict waits the obstacle's settling time

    // Only after the settling time does the stop count as cleared. The player then moves on with
    // the "Run" animation, unlike after a tap at a stop that was already clear.
    ASSERT_TRUE(runner.Until([&] { return runner.P()._pointId == 2; }, 1.5));
    EXPECT_EQ(runner.State(), "Run");
    EXPECT_EQ(runner.parts.camera->LookAt(), runner.P().MoveLook());
    EXPECT_FALSE(runner.parts.bullet->gameObject().ActiveSelf());
    EXPECT_EQ(runner.Status(), GameStatusType::Play);
}

TEST(PlayerShot, ASurvivingEnemyShootsBackAndTheLevelIsLost) {
    RunnerOptions options;
    options.obstacleStops = {1};
    options.fill = &ArmedEnemies;
    Runner runner(options);
    runner.Play();
    runner.TapAt(1);
    // The limit is long because the whole chain has to play out: the player's shot in slow motion,
    // the verdict and then the enemies' own shots.
    ASSERT_TRUE(runner.Until([&] { return runner.Status() == GameStatusType::Lose; }, 15.0));
    EXPECT_FALSE(runner.P().Alive());
    // Losing does not move the player on, so a continue can take up the same stop again.
    EXPECT_EQ(runner.P()._pointId, 1);  // still the stop it shot at
    // The verdict came after the player's bullet was put away, and the enemies fired back.
    EXPECT_EQ(runner.PlayerShots("put_away"), 1);
    int enemyShots = 0;
    for (const auto& line : runner.world.Trace("shot"))
        enemyShots += line["event"] == "fired" && line["player"] == false;
    // At least one and not exactly two, as the first hit may end the level before the other enemy
    // has fired.
    EXPECT_GE(enemyShots, 1);
}

TEST(PlayerShot, TheHintShowsASecondAfterArrivalAndHidesOnAShot) {
    RunnerOptions options;
    options.screens = true;
    Runner runner(options);
    runner.Play();
    ASSERT_TRUE(runner.Until([&] { return runner.AtStop(1); }, 3.0));
    // The samples at 0.9 and 1.1 s lie on both sides of the 1 s wait.
    runner.Seconds(0.9);
    EXPECT_FALSE(runner.HintShown());
    runner.Seconds(0.2);
    EXPECT_TRUE(runner.HintShown());
    runner.Tap();
    EXPECT_FALSE(runner.HintShown());
}

TEST(PlayerShot, AtAClearedStopTheTapLeavesTheHintShown) {
    RunnerOptions options;
    options.screens = true;
    Runner runner(options);
    runner.Play();
    runner.KillEnemiesOf(1);
    runner.TapAt(1);
    EXPECT_EQ(runner.P()._pointId, 2);
    // Hiding the hint is part of shooting. This tap fires nothing and just moves the player on, so
    // the hint stays up.
    EXPECT_TRUE(runner.HintShown());
}

struct TutorialCase {
    int level;
    bool tutor;
};

// The test framework finds this by the argument's type and uses it to name each case, such as
// Level1. Such names may hold only letters, digits and underscores, so the text has no spaces.
void PrintTo(const TutorialCase& c, std::ostream* os) {
    *os << "Level" << c.level;
}

class PlayerTutorial : public ::testing::TestWithParam<TutorialCase> {};

TEST_P(PlayerTutorial, EitherWayTheGunFiresOncePerTap) {
    RunnerOptions options;
    options.level = GetParam().level;
    options.obstacleStops = {1};
    options.screens = true;
    Runner runner(options);
    runner.Play();
    runner.TapAt(1);
    // The shot leaves 0.2 s after the tap, so 0.3 s covers it. A second shot set off by the same
    // tap would raise the count to 2.
    runner.Seconds(0.3);
    EXPECT_EQ(runner.PlayerShots("fired"), 1);
    // Level 1 shows the tutorial panel and level 2 does not, while the shot is the same in both.
    EXPECT_EQ(runner.TutorShown(), GetParam().tutor);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerTutorial,
                         ::testing::Values(TutorialCase{1, true}, TutorialCase{2, false}),
                         ::testing::PrintToStringParamName());

// A far enemy straight down the bullet's line, so only the finger ends the slow motion.
TEST(PlayerShot, ALiftInTheFirstQuarterSecondKeepsSlowMotionALaterOneEndsIt) {
    RunnerOptions options;
    options.obstacleStops = {1};
    options.fill = [](Levels::Obstacle& obstacle) { GameTest::AddBareEnemy(obstacle, {0, 0, 0}); };
    Runner runner(options);
    runner.Play();
    runner.TapAt(1);
    ASSERT_TRUE(runner.Until([&] { return runner.PlayerShots("released") == 1; }, 2.0));
    Players::Bullet& bullet = *runner.parts.bullet;
    engine::Transform* target = runner.P().NearTarget();
    ASSERT_NE(target, nullptr);
    // Moving the target 80 units straight ahead keeps the bullet's line unchanged but puts a hit
    // or a near pass out of reach for the length of the test.
    target->SetPosition(bullet.transform().Position() + bullet.transform().Forward() * 80.0f);

    // The lift is sent directly to the joystick soon after the release, within the quarter second
    // in which it is ignored.
    runner.parts.joystick.joystick->OnPointerUp({});
    runner.Frame();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.7f);
    // Time slows in two stages, first to 0.7 and then below 0.3. Reaching the second shows that
    // the early lift did not cut the sequence short.
    ASSERT_TRUE(
        runner.Until([] { return engine::Time::TimeScale() < 0.3f; }, 1.0));  // the second stage still comes
    EXPECT_TRUE(runner.parts.camera->_speedParticle->IsPlaying());

    // This lift comes after the second stage and works inside the call: no frame runs before time,
    // particles and camera are checked.
    runner.parts.joystick.joystick->OnPointerUp({});
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(runner.parts.camera->_speedParticle->IsPlaying());
    EXPECT_EQ(runner.parts.camera->LookAt(), runner.Stop(1).MoveLook());
    EXPECT_EQ(runner.parts.joystick.joystick->OnUpHand.Count(), 0);  // the runner took itself off
    EXPECT_EQ(runner.parts.bullet->OnBulletNearTarget.Count(), 1);   // only the bullet's own handler is left
}

// ---------------------------------------------------------------- life

TEST(PlayerLife, KillPlayerKillsOnceAndSetsLose) {
    Runner runner;
    runner.Play();
    runner.Frame();
    runner.P().KillPlayer();
    EXPECT_EQ(runner.Status(), GameStatusType::Lose);
    EXPECT_FALSE(runner.P().Alive());
    EXPECT_EQ(runner.State(), "Dead");
    // The second kill is judged by the trace as well, because setting the same status again would
    // not show in the status itself.
    const auto statusLines = runner.world.Trace("status").size();
    runner.P().KillPlayer();
    EXPECT_EQ(runner.world.Trace("status").size(), statusLines);
}

TEST(PlayerLife, AfterAContinueItHoldsTheSameStopAgainWithoutRunAndNeedsANewTap) {
    RunnerOptions options;
    options.obstacleStops = {1};
    options.fill = &ArmedEnemies;
    Runner runner(options);
    runner.Play();
    runner.TapAt(1);
    ASSERT_TRUE(runner.Until([&] { return runner.Status() == GameStatusType::Lose; }, 15.0));
    runner.Seconds(3.0);  // the enemies' bullets have all ended their flights
    const int shotsBefore = runner.PlayerShots("fired");

    runner.level.manager->ResurrectPlayer();
    // The state is watched on every frame of the wait, since a short "Run" that had ended by the
    // time play resumed would otherwise be missed.
    bool ran = false;
    // The continue does not finish inside the call: the status returns to Play some frames later,
    // within 3 s.
    ASSERT_TRUE(runner.Until(
        [&] {
            ran = ran || runner.State() == "Run";
            return runner.Status() == GameStatusType::Play;
        },
        3.0));
    EXPECT_TRUE(runner.P().Alive());
    runner.Frame();
    runner.Frame();
    EXPECT_EQ(runner.State(), "Stay");  // holding the stop again
    EXPECT_FALSE(ran);
    // The hint's wait starts over after a continue, so having waited at this stop before the loss
    // does not arm the tap.
    runner.Tap();  // before the hint: ignored
    EXPECT_NE(runner.State(), "Fire");
    runner.Seconds(1.05);
    runner.Tap();
    EXPECT_EQ(runner.State(), "Fire");
    runner.Seconds(0.3);
    // Shots are counted from before the continue, so one more means that the new tap fired once
    // and the old shot was not repeated.
    EXPECT_EQ(runner.PlayerShots("fired"), shotsBefore + 1);
}

// ---------------------------------------------------------------- progress bar

TEST(PlayerProgress, ShowsTheVariantForTheStopsWithEnemiesAndTheLevelNumbers) {
    RunnerOptions options;
    options.level = 7;
    options.stops = 5;
    options.obstacleStops = {1, 2, 3};
    options.fill = &OneBareEnemyButStopTwo;  // stop 2 has an obstacle but no enemy: no marker
    Runner runner(options);
    EXPECT_FALSE(runner.parts.bars[0]->gameObject().ActiveSelf());
    // Stops 1 and 3 have enemies, which makes two, and the variant for two stops is at index 1.
    // The other variants stay hidden.
    EXPECT_TRUE(runner.parts.bars[1]->gameObject().ActiveSelf());
    EXPECT_FALSE(runner.parts.bars[2]->gameObject().ActiveSelf());
    // The bar shows the current level and the next one, here 7 and 8.
    EXPECT_EQ(runner.parts.bars[1]->_firstText->GetText(), "7");
    EXPECT_EQ(runner.parts.bars[1]->_lastText->GetText(), "8");
}

TEST(PlayerProgress, PassingAStopFillsItsSegmentLightsItsMarkerAndTheLastKillLightsTheLast) {
    RunnerOptions options;
    options.stops = 5;
    options.obstacleStops = {1, 2, 3};
    options.fill = &OneBareEnemyButStopTwo;
    Runner runner(options);
    SliderController& bar = *runner.parts.bars[1];
    runner.Play();
    runner.KillEnemiesOf(1);
    runner.TapAt(1);  // moves on past stop 1
    runner.Frame();
    // Markers are numbered by the stops with enemies and not by all stops: stop 1 has image 0 and
    // stop 3 has image 1.
    EXPECT_EQ(bar._image[0]->GetSprite(), runner.P()._image);
    EXPECT_EQ(bar._image[0]->GetColor(), engine::Color::White());
    EXPECT_NE(bar._image[1]->GetSprite(), runner.P()._image);
    // The segment fills over time, so the marker is checked right after the tap but the slider
    // only after 1.6 s, when it has reached 1.
    runner.Seconds(1.6);
    EXPECT_FLOAT_EQ(bar._slider[0]->Value(), 1.0f);
    EXPECT_FLOAT_EQ(bar._slider[1]->Value(), 0.0f);

    // Passing stop 2 moves the player on but must not light the marker at index 1, which belongs
    // to stop 3.
    runner.TapAt(2);  // the stop without enemies: no marker of its own
    runner.Frame();
    EXPECT_NE(bar._image[1]->GetSprite(), runner.P()._image);
    // The last marker does not wait for the player to pass its stop: it lights on the frame after
    // the level's enemy count runs out.
    runner.KillEnemiesOf(3);  // the level's last enemy
    runner.Frame();
    EXPECT_EQ(bar._image[1]->GetSprite(), runner.P()._image);
    EXPECT_FLOAT_EQ(bar._slider[1]->Value(), 0.0f);  // the last segment fills only when passed
}

TEST(PlayerProgress, WithOneStopTheLastKillLightsItsMarkerWithoutASegmentTween) {
    RunnerOptions options;
    options.obstacleStops = {1};
    options.fill = [](Levels::Obstacle& obstacle) { GameTest::AddBareEnemy(obstacle, {1, 0, 0}); };
    Runner runner(options);
    SliderController& bar = *runner.parts.bars[0];
    runner.Play();
    runner.Frame();  // the enemy wait starts on the first running frame
    runner.KillEnemiesOf(1);
    runner.Frame();
    EXPECT_EQ(bar._image[0]->GetSprite(), runner.P()._image);
    // This is the same wait that fills a segment in the test above, so a slider still at 0 shows
    // that none was started.
    runner.Seconds(1.6);
    EXPECT_FLOAT_EQ(bar._slider[0]->Value(), 0.0f);
}

TEST(PlayerProgress, MoreStopsWithEnemiesThanVariantsIsLoggedAndTheRunGoesOn) {
    RunnerOptions options;
    // Two stops with enemies need the variant at index 1, but only index 0 exists. The player logs
    // this, shows no bar and must still be able to pass a stop without one.
    options.player.progressBars = 1;  // two stops with enemies, one variant
    Runner runner(options);
    EXPECT_TRUE(runner.world.Log().Contains("no progress bar for 2 stops with enemies"));
    EXPECT_FALSE(runner.parts.bars[0]->gameObject().ActiveSelf());
    runner.Play();
    runner.KillEnemiesOf(1);
    runner.TapAt(1);
    runner.Frame();
    EXPECT_EQ(runner.P()._pointId, 2);
}

}  // namespace
