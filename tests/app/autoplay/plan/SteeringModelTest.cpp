// The bot's model of the steered bullet against the game's own bullet: the same finger, frame by
// frame, gives the same pose; and the controller, flying the model, turns the nose onto an aim
// point as a finger can (never faster than the finger's speed, never off the screen).

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay/act/PointerDriver.h"
#include "app/autoplay/plan/FlightModel.h"
#include "app/autoplay/plan/SteeringController.h"
#include "app/autoplay/plan/SteeringRule.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game/Players/Bullet.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using app::autoplay::FingerRoom;
using app::autoplay::FlightFrame;
using app::autoplay::FlightModel;
using app::autoplay::FlightState;
using app::autoplay::FrameOutlook;
using app::autoplay::NearTarget;
using app::autoplay::PointerDriver;
using app::autoplay::SteeringController;
using app::autoplay::SteeringRule;
using engine::Vector2;
using engine::Vector3;

float AngleDeg(Vector3 a, Vector3 b) {
    return std::acos(engine::Mathf::Clamp(Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f)) *
           engine::Mathf::kRad2Deg;
}

// One finger event per frame, in window pixels; nothing: hold still.
struct Step {
    enum Kind { Hold, Move, Down, Up } kind = Hold;
    Vector2 at;
};

TEST(SteeringModel, TheModelFliesTheGamesBulletFrameForFrame) {
    engine::Input::Reset();
    engine::Screen::SetSize(720, 1280);
    engine::Engine e;
    Players::Bullet* bullet = nullptr;
    {
        engine::BuildScope scope;
        bullet = &GameTest::AddVisibleBullet("Bullet", true);
        bullet->transform().SetPosition({0, 1, 0});
    }
    e.Tick(1.0 / 60.0);
    engine::Time::SetTimeScale(0.1f);
    bullet->gameObject().SetActive(true);

    // A press, drags of different sizes, a still finger (the turn dies away), a lift and a new
    // press elsewhere (its first sample only records; the old movement turns once more).
    std::vector<Step> steps = {{Step::Down, {360, 640}}};
    for (int i = 1; i <= 20; ++i) steps.push_back({Step::Move, {360.0f + 6.0f * i, 640.0f - 2.0f * i}});
    for (int i = 0; i < 15; ++i) steps.push_back({Step::Hold, {}});
    for (int i = 1; i <= 10; ++i) steps.push_back({Step::Move, {480.0f - 9.0f * i, 600.0f + 4.0f * i}});
    steps.push_back({Step::Up, {}});
    for (int i = 0; i < 3; ++i) steps.push_back({Step::Hold, {}});
    steps.push_back({Step::Down, {200, 900}});
    for (int i = 1; i <= 8; ++i) steps.push_back({Step::Move, {200.0f + 3.0f * i, 900.0f}});

    FlightState model;
    model.position = bullet->transform().Position();
    model.rotation = bullet->transform().Rotation();
    bool held = false;
    Vector2 finger;
    for (const Step& s : steps) {
        if (s.kind == Step::Down) {
            engine::Input::QueuePointerDown(s.at.x, s.at.y);
            held = true;
            finger = s.at;
        } else if (s.kind == Step::Move) {
            engine::Input::QueuePointerMove(s.at.x, s.at.y);
            finger = s.at;
        } else if (s.kind == Step::Up) {
            engine::Input::QueuePointerUp();
            held = false;
        }
        GameTest::InputFrame(e);
        FlightFrame frame{engine::Time::DeltaTime(), 0.1f, held, SteeringRule::ToScreen(finger, 1280.0f)};
        FlightModel::Step(model, frame, NearTarget{});
        ASSERT_LT((model.position - bullet->transform().Position()).Magnitude(), 1e-4f);
        ASSERT_LT(AngleDeg(model.Forward(), bullet->transform().Forward()), 0.01f);
    }
    // It really was steered.
    EXPECT_GT(AngleDeg(model.Forward(), Vector3::Forward()), 2.0f);
    engine::Input::Reset();
}

TEST(SteeringModel, ADragOfTenPixelsAtATwoMillisecondStepTurnsPointSixDegrees) {
    EXPECT_NEAR(SteeringRule::TurnForDrag({10, 0}, 0.002f).y, 0.6f, 1e-5f);
    // Dragging down lowers the nose (positive pitch), dragging right turns right.
    EXPECT_GT(SteeringRule::TurnForDrag({0, 5}, 0.002f).x, 0.0f);
    const Vector2 back = SteeringRule::DragForTurn(SteeringRule::TurnForDrag({7, -3}, 0.0017f), 0.0017f);
    EXPECT_NEAR(back.x, 7.0f, 1e-3f);
    EXPECT_NEAR(back.y, -3.0f, 1e-3f);
    // A still finger halves nothing at a 20 ms step or more: the turn is gone at once.
    EXPECT_EQ(SteeringRule::Decay(0.02f), 0.0f);
}

struct AimCase {
    const char* name;
    Vector3 aim;
};

void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

class SteeringControllerAims : public ::testing::TestWithParam<AimCase> {};

TEST_P(SteeringControllerAims, TurnsTheNoseOntoTheAimWithinWhatAFingerCanDo) {
    engine::Screen::SetSize(720, 1280);
    const float dtU = 1.0f / 60.0f, scale = 0.1f, dt = dtU * scale;
    FlightState s;
    s.rotation = engine::Quaternion::Identity();
    FingerRoom room;
    PointerDriver bounds;
    room.min = bounds.MinCorner();
    room.max = bounds.MaxCorner();
    room.screenHeight = 1280.0f;
    Vector2 finger{360, 640};
    const Vector3 aim = GetParam().aim;
    // The press, and one frame for the first sample.
    FlightModel::Step(s, {dt, scale, true, SteeringRule::ToScreen(finger, 1280.0f)}, {});
    float fastest = 0.0f;
    float closest = 1e9f;
    for (int frame = 0; frame < 900; ++frame) {
        room.position = finger;
        room.allowance = PointerDriver::kMaxSpeed * dtU;
        const auto d = SteeringController::Decide(s, room, {dt, scale, dt, scale},
                                                  [&](Vector3, Vector3) { return aim; });
        fastest = std::max(fastest, d.drag.Magnitude() / dtU);
        finger += d.drag;
        ASSERT_GE(finger.x, room.min.x - 1e-3f);
        ASSERT_LE(finger.x, room.max.x + 1e-3f);
        ASSERT_GE(finger.y, room.min.y - 1e-3f);
        ASSERT_LE(finger.y, room.max.y + 1e-3f);
        FlightModel::Step(s, {dt, scale, true, SteeringRule::ToScreen(finger, 1280.0f)}, {});
        closest = std::min(closest, (s.position - aim).Magnitude());
    }
    EXPECT_LE(fastest, PointerDriver::kMaxSpeed * 1.0001f);
    // It flew through the aim point (within a body's width).
    EXPECT_LT(closest, 0.25f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Aims, SteeringControllerAims,
                         ::testing::Values(AimCase{"ahead", {0.3f, 0.2f, 8.0f}},
                                           AimCase{"right", {4.0f, 0.0f, 6.0f}},
                                           AimCase{"up_left", {-2.0f, 3.0f, 7.0f}},
                                           AimCase{"hard_left", {-6.0f, -0.5f, 4.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerDriverLimits, ADragIsCutToTheFingersSpeedAndTheWindowAndATapLastsAFrame) {
    engine::Input::Reset();
    engine::Screen::SetSize(720, 1280);
    PointerDriver finger;
    finger.BeginFrame(1.0 / 60.0);
    EXPECT_EQ(finger.DragBy({10, 0}), Vector2{});  // not touching: nothing moves
    finger.Press({700, 640});
    const Vector2 moved = finger.DragBy({100, 0});
    // 2500 px/s over a sixtieth of a second is 41.7 px, but the edge comes first.
    EXPECT_NEAR(moved.x, 718.0f - 700.0f, 1e-3f);
    finger.BeginFrame(1.0 / 60.0);
    EXPECT_NEAR(finger.DragBy({-200, 0}).x, -2500.0f / 60.0f, 1e-2f);
    EXPECT_LE(finger.FastestDrag(), PointerDriver::kMaxSpeed * 1.0001);
    finger.Release();
    finger.Tap({100, 100});
    EXPECT_TRUE(finger.IsDown());
    finger.BeginFrame(1.0 / 60.0);
    EXPECT_FALSE(finger.IsDown());
    engine::Input::Reset();
}

}  // namespace
