// Slow motion on the global clocks and the level manager's delayed actions.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/CameraMove.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using engine::Time;
using Levels::LevelManager;

namespace {

constexpr float kSlowly = 0.1f;

/// Stands in for an enemy or a prop that starts a SlowDown on itself.
class Caller : public engine::Component {};

class SlowMotionTest : public ::testing::Test {
protected:
    // The speed lines are given to CameraMove inside the build callback, so the link exists before
    // the first frame runs. The frame stepped after the load comes before each test body.
    void SetUp() override {
        world.LoadLevel([this] {
            GameTest::AddLevelManager(kSlowly);
            engine::GameObject& camera = engine::GameObject::Create("Camera");
            auto& move = camera.AddComponent<Players::CameraMove>();
            speedLines = &engine::GameObject::Create("SpeedLines", &camera.transform())
                              .AddComponent<engine::ParticleSystem>();
            move._speedParticle = speedLines;
            caller = &engine::GameObject::Create("Caller").AddComponent<Caller>();
        });
        world.Step();
    }
    LevelManager& Manager() { return *LevelManager::Instance; }
    /// Runs frames until `gameSeconds` of game time have passed.
    void StepGame(double gameSeconds) {
        // The end is measured on the scaled clock while each frame advances real time, so slow
        // motion needs more frames: at scale 0.1 a frame adds about 0.00083 game seconds, and 0.1
        // game seconds take about 120 frames. The small tolerance keeps rounding from costing an
        // extra frame. With a time scale of zero the loop would not end.
        const double end = Time::Now() + gameSeconds;
        while (Time::Now() < end - 1e-6) world.Step(1, 1.0 / 120.0);
    }

    GameTest::GameWorld world;
    engine::ParticleSystem* speedLines = nullptr;
    Caller* caller = nullptr;
};

TEST_F(SlowMotionTest, SlowlyGoesDownInTwoStagesAndStartsTheSpeedLines) {
    Manager().TimeScaleSlowly();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.7f);
    EXPECT_FALSE(speedLines->IsPlaying());
    // After 0.2 game seconds the first stage still holds; another 0.1 brings the total to 0.3, by
    // which time the second stage has come. The speed lines start with that stage, not with the
    // call.
    StepGame(0.2);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.7f);
    StepGame(0.1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), kSlowly);
    EXPECT_TRUE(speedLines->IsPlaying());
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f) << "neither stage touches the fixed step";

    Manager().TimeScaleNormal();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(speedLines->IsPlaying());
}

TEST_F(SlowMotionTest, NormalTimeDoesNotCancelAPendingSecondStage) {
    Manager().TimeScaleSlowly();
    // The waits of 0.1 and 0.2 add up to the same 0.3 game seconds as in the test above.
    // TimeScaleNormal sets the scale at once but leaves the delayed action queued, so time slows
    // again after it.
    StepGame(0.1);
    Manager().TimeScaleNormal();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    StepGame(0.2);
    EXPECT_FLOAT_EQ(Time::TimeScale(), kSlowly);
    EXPECT_TRUE(speedLines->IsPlaying());
}

TEST_F(SlowMotionTest, NestedSlowDownsShortenTheStepTwiceAndTheFirstToEndRestoresBoth) {
    // The coroutine belongs to the caller, and its first part runs inside StartCoroutine: the
    // scale and the step have changed before a frame is stepped.
    caller->StartCoroutine(Manager().SlowDown(0.08f));
    EXPECT_FLOAT_EQ(Time::TimeScale(), kSlowly);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f * kSlowly);
    StepGame(0.04);
    // The first slow-down ends at 0.08 game seconds and this one would end at 0.12. The last check
    // is made at 0.09, when only the first has ended, yet both the scale and the step are back to
    // normal.
    caller->StartCoroutine(Manager().SlowDown(0.08f));
    EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f * kSlowly * kSlowly, 1e-7);
    EXPECT_FALSE(speedLines->IsPlaying()) << "a SlowDown leaves the speed lines alone";
    StepGame(0.05);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, ManyOverlappingSlowDownsShortenTheStepNoFurtherThanTwo) {
    // A blast that kills a crowd: a slow-down per kill and per barrel, all at once.
    for (int i = 0; i < 14; ++i) caller->StartCoroutine(Manager().SlowDown(0.08f));
    // Fourteen shortenings would leave almost nothing of the step; it stops at 0.02 * 0.1 * 0.1 =
    // 0.0002.
    EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f * kSlowly * kSlowly, 1e-7);
    StepGame(0.1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, ASlowDownWhoseCallerIsSwitchedOffNeverRestoresTime) {
    caller->StartCoroutine(Manager().SlowDown(0.08f));
    // Switching the object off stops its coroutine, and with it the part that restores time. Three
    // real seconds at scale 0.1 are 0.3 game seconds, well past the 0.08 asked for, so a restore
    // that was still pending would have shown.
    caller->gameObject().SetActive(false);
    world.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), kSlowly);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f * kSlowly);
}

TEST_F(SlowMotionTest, CoroutineRunsTheActionLaterOnGameTimeAndItsHandleStopsIt) {
    int ran = 0;
    engine::RoutineHandle now = Manager().Coroutine(0.0f, [&] { ++ran; });
    EXPECT_EQ(ran, 0) << "never inside the call";
    // Even a delay of zero waits for a frame, so a caller can finish its own work before the
    // action runs.
    world.Step();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(now.IsRunning());

    Time::SetTimeScale(0.5f);
    Manager().Coroutine(1.0f, [&] { ++ran; });
    // At half speed 1.9 real seconds are 0.95 game seconds, just short of the delay; the next 0.2
    // bring it to 1.05.
    world.StepSeconds(1.9);
    EXPECT_EQ(ran, 1) << "one game second is two real seconds at half speed";
    world.StepSeconds(0.2);
    EXPECT_EQ(ran, 2);

    engine::RoutineHandle stopped = Manager().Coroutine(0.1f, [&] { ++ran; });
    // Stopped before it is due. The second that follows is 0.5 game seconds, past both delays of
    // 0.1, so an unchanged count shows that the stop held.
    stopped.Stop();
    Manager().Coroutine(0.1f, engine::Action{});  // an empty action is allowed
    world.StepSeconds(1.0);
    EXPECT_EQ(ran, 2);
}

TEST_F(SlowMotionTest, CoroutineRunsWhenTheAskingObjectIsOffButNotPastAReload) {
    int ran = 0;
    Manager().Coroutine(0.1f, [&] { ++ran; });
    // The manager runs the action, so the state of the caller's object has no effect on it.
    caller->gameObject().SetActive(false);
    world.StepSeconds(0.2);
    EXPECT_EQ(ran, 1);

    // This action is still pending when the scene is reloaded. The two seconds stepped afterwards
    // at normal speed exceed its delay, so the count would reach 2 if it had outlived the old
    // manager.
    Manager().Coroutine(0.5f, [&] { ++ran; });
    Time::SetTimeScale(0.3f);
    LevelManager::ReloadScene();
    world.Step(2);  // the reload at the end of the first frame, the new manager's Start in the next
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "the new scene's manager restores normal time";
    world.StepSeconds(2.0);
    EXPECT_EQ(ran, 1);
}

// Carries a value that only a copy of the component's data can bring to the clone.
struct Marker : engine::Component {
    int value = 0;
};

TEST_F(SlowMotionTest, MyInstantiateClonesBesideTheTemplate) {
    engine::GameObject& parent = engine::GameObject::Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    engine::Prefab prefab("Popup", [](engine::Transform* p) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Popup", p);
        go.AddComponent<Marker>().value = 7;
        return go;
    });
    engine::GameObject& original = engine::Object::Instantiate(prefab, &parent.transform());
    // The pose is changed after the prefab was instantiated, so the clone must take it from the
    // live template and not from the prefab. The parent stands at x = 10, which keeps local and
    // world positions apart: local x is 1 while world x is 11.
    original.transform().SetLocalPosition({1, 2, 3});
    original.transform().SetLocalEulerAngles({0, 90, 0});

    Marker* clone = Manager().MyInstantiate(original.GetComponent<Marker>());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original.GetComponent<Marker>());
    EXPECT_EQ(clone->value, 7);
    EXPECT_EQ(clone->transform().Parent(), &parent.transform());
    EXPECT_EQ(clone->transform().LocalPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_TRUE(clone->transform().LocalRotation() == original.transform().LocalRotation());
    EXPECT_EQ(Manager().MyInstantiate<Marker>(nullptr), nullptr);
}

}  // namespace
