// The bullet: straight flight, steering by the finger in slow motion (the exact numbers), the
// near-target event and the finish routine, impacts, pass-through volumes, the exit hit effect
// and the look-ahead outline.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "game/Constants.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/Target.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Degrees around the vertical axis: flight along +z gives 0 and a turn toward +x is positive, so a
// forward of (1, 0, 0) gives 90.
float Heading(const Players::Bullet& bullet) {
    const Vector3 f = bullet.transform().Forward();
    return std::atan2(f.x, f.z) * engine::Mathf::kRad2Deg;
}

// Degrees above the horizon, positive when climbing. The clamp matters because rounding can push a
// unit vector's y just past 1, and asin would then return NaN.
float Pitch(const Players::Bullet& bullet) {
    return std::asin(engine::Mathf::Clamp(bullet.transform().Forward().y, -1.0f, 1.0f)) *
           engine::Mathf::kRad2Deg;
}

// Reads the renderer and not the object's active state, because a bullet that has hit something is
// hidden while its object stays active for another 1.5 s.
bool Visible(const Players::Bullet& bullet) {
    return bullet.gameObject().GetComponent<engine::MeshRenderer>()->Enabled();
}

// Counts the end of a flight.
struct Shooter : engine::Component {
    int shot = 0;
    void Shot() { ++shot; }
};

// A released bullet at the origin flying along +z, with no player character around.
struct Flight {
    // The world is declared first so that it exists before the constructor body adds the bullet to
    // it.
    GameTest::GameWorld world;
    Players::Bullet* bullet = nullptr;

    explicit Flight(bool player) {
        bullet = &GameTest::AddVisibleBullet("Bullet", player);
        // Activation is the release, so anything that must hold at the start of the flight has to
        // be set before this call or before the first step with a length.
        bullet->gameObject().SetActive(true);
        // A step of zero length runs a frame without moving the bullet, so the tests can count
        // distances from the origin.
        world.Step(1, 0.0);
    }
    void Frame(double dt) { GameTest::InputFrame(world.Engine(), dt); }
};

// ---------------------------------------------------------------- flight

TEST(BulletFlight, FliesStraightAtTwentyUnitsPerGameSecond) {
    Flight flight(false);
    engine::Time::SetTimeScale(0.5f);
    // Ten frames of 0.02 s are 0.2 s of real time, halved by the time scale to 0.1 s; at 20 units
    // a second that makes 2 units.
    flight.world.Step(10, 0.02);  // 0.1 s of game time
    EXPECT_NEAR(flight.bullet->transform().Position().z, 2.0f, 1e-4f);
    EXPECT_NEAR(flight.bullet->transform().Position().x, 0.0f, 1e-6f);
}

// ---------------------------------------------------------------- steering

struct DragCase {
    const char* name;
    Vector2 drag;  // screen pixels, y up
    // Expected heading and pitch in degrees after the first turning frame. A drag to the right
    // turns toward +x and a drag up raises the nose.
    float heading;
    float pitch;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class BulletSteering : public ::testing::TestWithParam<DragCase> {};

// The turn in degrees is pixels * 30 * game seconds, so 10 px in a 0.002 s frame give 0.6. A drag
// takes effect one frame after it is sampled, which is why the angles are checked as still zero
// before the third frame.
TEST_P(BulletSteering, TenPixelsAtTwoMillisecondsTurnsSixTenthsOfADegree) {
    Flight flight(true);
    engine::Time::SetTimeScale(0.2f);  // a 0.01 s frame is 0.002 s of game time
    const Vector2 start{300.0f, 600.0f};
    GameTest::QueuePress(start);
    flight.Frame(0.01);  // the first sample of the press only records where the finger is
    GameTest::QueueMove(start + GetParam().drag);
    flight.Frame(0.01);  // the drag is sampled; the turn uses it from the next frame
    EXPECT_NEAR(Heading(*flight.bullet), 0.0f, 1e-5f);
    EXPECT_NEAR(Pitch(*flight.bullet), 0.0f, 1e-5f);

    flight.Frame(0.01);
    EXPECT_NEAR(Heading(*flight.bullet), GetParam().heading, 1e-4f);
    EXPECT_NEAR(Pitch(*flight.bullet), GetParam().pitch, 1e-4f);

    // Holding still: the turn shrinks by (1 - 50 * 0.002) = 0.9 each frame.
    flight.Frame(0.01);
    // The angles add up over the frames: 0.6 from the first turning frame and 0.6 * 0.9 = 0.54
    // from this one make 1.14, which is 1.9 times the first turn.
    EXPECT_NEAR(Heading(*flight.bullet), GetParam().heading * 1.9f, 1e-4f);
    EXPECT_NEAR(Pitch(*flight.bullet), GetParam().pitch * 1.9f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Directions, BulletSteering,
                         ::testing::Values(DragCase{"Right", {10, 0}, 0.6f, 0.0f},
                                           DragCase{"Left", {-10, 0}, -0.6f, 0.0f},
                                           DragCase{"Up", {0, 10}, 0.0f, 0.6f},
                                           DragCase{"Down", {0, -10}, 0.0f, -0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

// At a game step of 0.02 s the shrinking factor 1 - 50 * 0.02 is exactly 0. The drag therefore
// turns the bullet once by its full 6 degrees, and the first still frame already has nothing left
// to add.
TEST(BulletSteeringLimits, AStillFingerAtATwoHundredthsStepStopsTheTurnAtOnce) {
    Flight flight(true);
    engine::Time::SetTimeScale(0.2f);
    GameTest::QueuePress({300, 600});
    flight.Frame(0.1);  // 0.02 s of game time
    GameTest::QueueMove({310, 600});
    flight.Frame(0.1);
    flight.Frame(0.1);
    EXPECT_NEAR(Heading(*flight.bullet), 6.0f, 1e-3f);  // 10 px * 30 * 0.02
    flight.Frame(0.1);
    flight.Frame(0.1);
    EXPECT_NEAR(Heading(*flight.bullet), 6.0f, 1e-3f);
}

TEST(BulletSteeringLimits, AboveThreeTenthsNothingTurnsAndNothingIsSampled) {
    Flight flight(true);
    engine::Time::SetTimeScale(0.7f);  // the first 0.25 s after a release
    GameTest::QueuePress({300, 600});
    flight.Frame(0.01);
    GameTest::QueueMove({340, 640});
    flight.Frame(0.01);
    flight.Frame(0.01);
    EXPECT_NEAR(Heading(*flight.bullet), 0.0f, 1e-5f);
    // Had the drag been sampled at 0.7, the slow frames below would turn by it.
    engine::Time::SetTimeScale(0.2f);
    // Three slow frames are needed for a fair check: a sample taken in one frame shows as a turn
    // only in the next. A counted drag of 40 px would turn the bullet by 40 * 30 * 0.002 = 2.4
    // degrees on either axis.
    flight.Frame(0.01);
    flight.Frame(0.01);
    flight.Frame(0.01);
    EXPECT_NEAR(Heading(*flight.bullet), 0.0f, 1e-5f);
    EXPECT_NEAR(Pitch(*flight.bullet), 0.0f, 1e-5f);
}

TEST(BulletSteeringLimits, ANewPressDoesNotTakeTheJumpFromWhereTheLastEnded) {
    Flight flight(true);
    engine::Time::SetTimeScale(0.2f);
    GameTest::QueuePress({300, 600});
    flight.Frame(0.01);
    GameTest::QueueMove({310, 600});
    flight.Frame(0.01);
    flight.Frame(0.01);  // turned 0.6
    flight.Frame(0.01);  // held still
    GameTest::QueueRelease({310, 600});
    flight.Frame(0.01);
    GameTest::QueuePress({610, 300});  // 300 px away
    flight.Frame(0.01);
    // Read after the frame of the new press and not assumed to be 0.6, since the held frame has
    // added to the heading. The two frames that follow would show a sampled jump, and they would
    // also show a remainder of the first drag if the release had left one.
    const float before = Heading(*flight.bullet);
    flight.Frame(0.01);
    flight.Frame(0.01);
    EXPECT_NEAR(Heading(*flight.bullet), before, 1e-4f);  // a counted jump would turn 18 degrees
    EXPECT_NEAR(Pitch(*flight.bullet), 0.0f, 1e-4f);
}

TEST(BulletSteeringLimits, AnEnemysBulletNeverTurns) {
    Flight flight(false);
    engine::Time::SetTimeScale(0.2f);
    GameTest::QueuePress({300, 600});
    flight.Frame(0.01);
    // A drag of 100 px each way, which would turn a player's bullet by 6 degrees in one such
    // frame, so a zero here cannot be a matter of tolerance.
    GameTest::QueueMove({400, 700});
    flight.Frame(0.01);
    flight.Frame(0.01);
    EXPECT_NEAR(Heading(*flight.bullet), 0.0f, 1e-6f);
    EXPECT_NEAR(Pitch(*flight.bullet), 0.0f, 1e-6f);
}

// ---------------------------------------------------------------- contacts

engine::GameObject& AddBox(const std::string& name, const std::string& tag, Vector3 position,
                           bool trigger = false) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create(name);
    // An empty tag leaves the object with the tag it was created with, which the impact cases use
    // as their untagged wall.
    if (!tag.empty()) go.SetTag(tag);
    go.transform().SetPosition(position);
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.SetSize({2.0f, 2.0f, 1.0f});
    box.SetIsTrigger(trigger);
    return go;
}

class BulletImpact : public ::testing::TestWithParam<const char*> {};

TEST_P(BulletImpact, StopsHidesAndIsPutAwayAfterOneAndAHalfSeconds) {
    Flight flight(false);
    Shooter& shooter = engine::GameObject::Create("Shooter").AddComponent<Shooter>();
    flight.bullet->OnBulletShot.Add(&shooter, &Shooter::Shot);
    AddBox("Wall", GetParam(), {0, 0, 3});

    ASSERT_TRUE(flight.world.StepUntil([&] { return !Visible(*flight.bullet); }, 1.0, 0.02));
    const float stoppedAt = flight.bullet->transform().Position().z;
    EXPECT_LT(stoppedAt, 3.0f);
    // The two waits bracket the 1.5 s between impact and putting away: after 1.3 s the bullet is
    // hidden but active and the shooter has heard nothing, and 0.2 s later it is inactive and the
    // shooter has been told once.
    flight.world.StepSeconds(1.3, 0.02);
    EXPECT_FLOAT_EQ(flight.bullet->transform().Position().z, stoppedAt);  // speed 0 after an impact
    EXPECT_TRUE(flight.bullet->gameObject().ActiveSelf());
    EXPECT_EQ(shooter.shot, 0);
    flight.world.StepSeconds(0.2, 0.02);
    EXPECT_FALSE(flight.bullet->gameObject().ActiveSelf());
    EXPECT_EQ(shooter.shot, 1);
    EXPECT_EQ(flight.bullet->OnBulletShot.Count(), 0);  // emptied for the next flight
}

// The empty tag needs a replacement name because gtest does not accept an empty parameter name.
INSTANTIATE_TEST_SUITE_P(Tags, BulletImpact, ::testing::Values("", "Player", "Bullet"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "Untagged"); });

class BulletPassThrough : public ::testing::TestWithParam<const char*> {};

TEST_P(BulletPassThrough, FliesOnThroughEnemiesTheirVolumesAndProps) {
    Flight flight(false);
    AddBox("Volume", GetParam(), {0, 0, 3}, true);
    // Half a second at 20 units a second carries the bullet to about z = 10, so passing 8 proves
    // that the volume at z = 3 neither stopped nor delayed it.
    flight.world.StepSeconds(0.5, 0.02);
    EXPECT_GT(flight.bullet->transform().Position().z, 8.0f);
    EXPECT_TRUE(Visible(*flight.bullet));
}

INSTANTIATE_TEST_SUITE_P(Tags, BulletPassThrough, ::testing::Values("Enemy", "Head", "Body", "Explode"),
                         [](const auto& info) { return std::string(info.param); });

// Taken together the cases state the rule: a body leaves an effect for any bullet, a head only for
// the player's, a volume tagged "Enemy" leaves none, and a body leaves none when the player
// character stands beyond it, here at z = 12 with the volume at z = 5.
struct ExitCase {
    const char* name;
    const char* tag;
    bool playerBullet;
    float playerZ;  // where the player character stands on the line of flight
    bool effect;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class BulletExitEffect : public ::testing::TestWithParam<ExitCase> {};

TEST_P(BulletExitEffect, LeavesAHitEffectWhereItComesOutOfABody) {
    Flight flight(GetParam().playerBullet);
    engine::GameObject& character = engine::GameObject::Create("Player");
    character.transform().SetPosition({0, 0, GetParam().playerZ});
    character.AddComponent<Players::Player>();
    engine::Prefab effect("Hit effect", [](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Hit effect", parent);
        // A rotation other than identity lets the last check tell that the clone keeps the
        // template's own rotation and does not take that of the bullet or the volume.
        go.transform().SetLocalRotation(engine::Quaternion::Euler(0, 45, 0));
        // With automatic playing off, a playing clone proves that the bullet started it.
        go.AddComponent<engine::ParticleSystem>().Settings().playOnAwake = false;
        return go;
    });
    engine::GameObject& effectTemplate = engine::Object::Instantiate(effect, nullptr);
    // Because the template is inactive, the clone has to be activated as well as played, and the
    // check on ActiveInHierarchy covers that step.
    effectTemplate.SetActive(false);  // the template rests out of play
    flight.bullet->_HitEffect = effectTemplate.GetComponent<engine::ParticleSystem>();
    engine::GameObject& volume = AddBox("Volume", GetParam().tag, {0, 0, 5}, true);

    flight.world.StepSeconds(0.6, 0.02);
    ASSERT_GT(flight.bullet->transform().Position().z, 8.0f);
    if (!GetParam().effect) {
        // The effect is attached to the volume it came out of, so an empty child list is the sign
        // that none was made.
        EXPECT_EQ(volume.transform().ChildCount(), 0);
        return;
    }
    ASSERT_EQ(volume.transform().ChildCount(), 1);
    engine::GameObject& clone = volume.transform().GetChild(0)->gameObject();
    EXPECT_TRUE(clone.ActiveInHierarchy());
    EXPECT_TRUE(clone.GetComponent<engine::ParticleSystem>()->IsPlaying());
    EXPECT_GT(clone.transform().Position().z, 5.0f);  // at the exit, beyond the volume's middle
    EXPECT_NEAR(
        engine::Quaternion::Angle(clone.transform().Rotation(), effectTemplate.transform().Rotation()), 0.0f,
        0.01f);
}

INSTANTIATE_TEST_SUITE_P(Volumes, BulletExitEffect,
                         ::testing::Values(ExitCase{"BodyAnyBullet", "Body", false, -2.0f, true},
                                           ExitCase{"HeadPlayersBullet", "Head", true, -2.0f, true},
                                           ExitCase{"HeadEnemysBullet", "Head", false, -2.0f, false},
                                           ExitCase{"BodySeenFromBeyond", "Body", false, 12.0f, false},
                                           ExitCase{"Scenery", "Enemy", false, -2.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- look-ahead

struct LookAhead {
    Flight flight{true};
    Players::Enemy* enemies[3] = {};

    // The volumes stand at z = 5, 7 and 9 in the order Enemy, Head, Body, with the window between
    // the first two. Each volume is a separate object that leads to its enemy through Target, so
    // the outline appears on an object that is not itself on the line of flight's volume.
    LookAhead() {
        const char* tags[3] = {"Enemy", "Head", "Body"};
        for (int i = 0; i < 3; ++i) {
            engine::BuildScope scope;
            enemies[i] =
                &engine::GameObject::Create("Enemy " + std::to_string(i)).AddComponent<Players::Enemy>();
            engine::GameObject& volume =
                AddBox("Volume " + std::to_string(i), tags[i], {0, 0, 5.0f + 2.0f * i}, true);
            volume.AddComponent<Target>()._Enemy = enemies[i];
        }
        AddBox("Window", "", {0, 0, 6}, true);  // no Target: passed over
        // Twenty units reach past the last volume at z = 9, so it is the tag and not the distance
        // that ends the walk in these tests.
        flight.bullet->_maxDistance = 20.0f;
    }
    bool Outlined(int i) const { return enemies[i]->IsHighlight(); }
};

TEST(BulletLookAhead, OutlinesThroughEnemiesUpToTheVolumeItIsHeadingFor) {
    LookAhead scene;
    scene.flight.world.Step(1, 0.02);
    EXPECT_TRUE(scene.Outlined(0));   // tagged "Enemy": the walk goes on
    EXPECT_TRUE(scene.Outlined(1));   // the first other tag joins and ends the walk
    EXPECT_FALSE(scene.Outlined(2));  // beyond it

    scene.flight.bullet->transform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
    scene.flight.world.Step(1, 0.02);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(scene.Outlined(i)) << i;  // dropped out: outline off
}

TEST(BulletLookAhead, PuttingTheBulletAwayRemovesItsOutlines) {
    LookAhead scene;
    scene.flight.world.Step(1, 0.02);
    ASSERT_TRUE(scene.Outlined(1));
    // No step follows, so the outlines have to come off within the deactivation itself; a bullet
    // that is put away gets no further frame in which to remove them.
    scene.flight.bullet->gameObject().SetActive(false);
    EXPECT_FALSE(scene.Outlined(0));
    EXPECT_FALSE(scene.Outlined(1));
}

TEST(BulletLookAhead, ANonPositiveDistanceSwitchesItOff) {
    LookAhead scene;
    scene.flight.bullet->_maxDistance = 0.0f;
    scene.flight.world.Step(2, 0.02);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(scene.Outlined(i)) << i;
}

// ---------------------------------------------------------------- near target

// A level whose current stop (0) holds an obstacle with two bare enemies, 2 to the side of the
// route, and a player character standing at the route's start; level 3, so no tutorial.
struct TargetLevel {
    GameTest::GameWorld world;
    GameTest::FlowLevel level;
    GameTest::PlayerParts player;

    TargetLevel() {
        // The level number has to be stored before LoadLevel builds the scene that depends on it.
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, 3);
        GameTest::FlowLevelOptions options;
        options.routes = 3;
        options.generationStops = {};
        options.placedStops = {0};
        world.LoadLevel([&] {
            level = GameTest::BuildFlowLevel(options);
            player = GameTest::AddPlayer(level);
        });
        world.Step(1);
    }
    engine::Transform* Target() { return player.player->NearTarget(); }
    // A bullet released at `from` aimed at `at`.
    Players::Bullet& Release(bool playerBullet, Vector3 from, Vector3 at) {
        Players::Bullet& bullet = GameTest::AddVisibleBullet("Test bullet", playerBullet);
        bullet.transform().SetPosition(from);
        bullet.transform().LookAt(at);
        // The pose is complete before the release, so the first frame of flight already starts at
        // `from` and heads for `at`.
        bullet.gameObject().SetActive(true);
        return bullet;
    }
};

TEST(BulletNearTarget, AnEnemysBulletFlyingAwayIsPutAwayAboutOneAndAHalfSecondsAfterRelease) {
    TargetLevel scene;
    ASSERT_NE(scene.Target(), nullptr);
    const Vector3 player = scene.player.player->transform().Position();
    // The bullet starts on the target itself and flies toward the player character, so its
    // distance to the target grows from the first frame on.
    Players::Bullet& bullet = scene.Release(false, scene.Target()->Position(), player + Vector3{0, 1, 0});
    Shooter& shooter = engine::GameObject::Create("Shooter").AddComponent<Shooter>();
    bullet.OnBulletShot.Add(&shooter, &Shooter::Shot);

    // Checks at 1.4 s and 1.55 s bracket the finish at about 1.5 s, and the count of 1 shows that
    // it is reported a single time.
    scene.world.StepSeconds(1.4, 0.02);
    EXPECT_EQ(shooter.shot, 0);
    scene.world.StepSeconds(0.15, 0.02);
    EXPECT_EQ(shooter.shot, 1);
    EXPECT_FALSE(bullet.gameObject().ActiveSelf());
}

TEST(BulletNearTarget, ReachingTheNearDistanceEndsTheSteering) {
    TargetLevel scene;
    ASSERT_NE(scene.Target(), nullptr);
    const Vector3 target = scene.Target()->Position();
    Players::Bullet& bullet = scene.Release(true, target + Vector3{0, 0, -10}, target);
    int nearEvents = 0;
    bullet.OnBulletNearTarget.Add([&] { ++nearEvents; });

    ASSERT_TRUE(scene.world.StepUntil([&] { return nearEvents > 0; }, 1.0, 0.02));
    // At 20 units a second a frame of 0.02 s covers 0.4 units; the allowance is slightly more than
    // that one frame of flight.
    EXPECT_LE(bullet.DistToTarget(), scene.level.levelConst->DistToTarget() + 0.45f);
    // Slow motion and a drag no longer turn it.
    engine::Time::SetTimeScale(0.2f);
    const Vector3 forward = bullet.transform().Forward();
    GameTest::QueuePress({300, 600});
    GameTest::InputFrame(scene.world.Engine(), 0.01);
    GameTest::QueueMove({400, 600});
    // Three frames are enough for the drag to be sampled and to turn the bullet, as the steering
    // tests show, so an unchanged forward vector means that the steering is off.
    GameTest::InputFrames(scene.world.Engine(), 3, 0.01);
    EXPECT_EQ(bullet.transform().Forward(), forward);
    const auto traced = scene.world.Trace("shot");
    int nearLines = 0;
    for (const auto& line : traced) nearLines += line["event"] == "near_target" ? 1 : 0;
    EXPECT_EQ(nearLines, 1);  // raised every frame, traced once a flight
}

TEST(BulletNearTarget, WithNoTargetToMeasureNothingIsRaised) {
    Flight flight(true);  // no player character: no target
    int nearEvents = 0;
    flight.bullet->OnBulletNearTarget.Add([&] { ++nearEvents; });
    // Two seconds are longer than the finish routine takes, so a bullet that is still active shows
    // that the routine was never started.
    flight.world.StepSeconds(2.0, 0.02);
    EXPECT_EQ(nearEvents, 0);
    EXPECT_TRUE(flight.bullet->gameObject().ActiveSelf());
}

}  // namespace
