/*
 * Builds particle systems on a running Engine, ticks it in fixed 60 Hz frames and checks the
 * particles and state that result. Each test takes the quiet settings from Still, turns on what it
 * needs, hands them to Add, and starts emission with Play, Emit or playOnAwake; Seconds then moves
 * the clock. Where a rate meets the end of a lifetime, counts allow one particle either way, since
 * a frame boundary can fall on either side of it.
 */
#include "engine/fx/ParticleSystem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class ParticleSystemTest : public ::testing::Test {
protected:
    /// A system that waits for Play, never moves its particles unless asked, and draws from a fixed seed.
    static ParticleSettings Still() {
        ParticleSettings s;
        s.playOnAwake = false;
        s.startSpeed = 0.0f;
        s.rateOverTime = 0.0f;
        // With a fixed seed the random draws repeat from run to run, so range and cone checks give
        // the same outcome each time.
        s.randomSeed = 7;
        return s;
    }
    // Settings come by value, so a test can change its copy and add a second system without
    // touching the first. The name matters too: the bad-settings test finds its log lines by 'fx'.
    ParticleSystem& Add(ParticleSettings s, const char* name = "fx", Transform* parent = nullptr) {
        return GameObject::Create(name, parent).AddComponent<ParticleSystem>(std::move(s));
    }
    void Seconds(double s) {
        // Rounds to whole frames, because a quotient such as 0.7 / kFrame can land just under 42
        // and truncation would lose a frame.
        for (int i = 0, n = int(std::lround(s / kFrame)); i < n; ++i) engine.Tick(kFrame);
    }
    Engine engine;
};

TEST_F(ParticleSystemTest, BurstAndRateCountsOverOneCycleThenTheSystemEnds) {
    ParticleSettings s = Still();
    s.duration = 2.0f;
    s.rateOverTime = 10.0f;
    s.lifetime = 1.0f;
    s.bursts = {{0.0f, 20}};
    ParticleSystem& fx = Add(s);
    fx.Play();
    EXPECT_EQ(fx.ParticleCount(), 20);  // the start burst belongs to Play
    // The burst's 20 plus 10 a second for half a second makes 25.
    Seconds(0.5);
    EXPECT_EQ(fx.ParticleCount(), 25);
    Seconds(0.7);  // 1.2 s: the burst has expired; a second's worth of rate remains
    EXPECT_NEAR(fx.ParticleCount(), 10, 1);
    Seconds(1.3);  // 2.5 s: emission ended at 2 s; what was emitted after 1.5 s is left
    EXPECT_FALSE(fx.IsEmitting());
    // A system that runs out its duration still counts as playing until its last particle dies;
    // compare Stop, which ends playing at once.
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_NEAR(fx.ParticleCount(), 5, 1);
    // Now at 3.1 s. The last particle was born by 2 s and lives 1 s, so none can remain.
    Seconds(0.6);
    EXPECT_EQ(fx.ParticleCount(), 0);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_FALSE(fx.IsAlive());
}

TEST_F(ParticleSystemTest, LoopingCyclesFireTheirBurstsAgain) {
    ParticleSettings s = Still();
    s.duration = 0.5f;
    s.looping = true;
    // Longer than the whole test, so nothing expires and the count is the plain sum of the bursts
    // fired.
    s.lifetime = 10.0f;
    s.bursts = {{0.0f, 3}, {0.25f, 1}};
    ParticleSystem& fx = Add(s);
    fx.Play();
    Seconds(0.2);
    EXPECT_EQ(fx.ParticleCount(), 3);
    // Bursts at 0, 0.25 and 0.5 s have fired: 3 + 1 + 3 = 7. By 1.2 s those at 0.75 and 1.0 s add
    // 1 + 3, giving 11.
    Seconds(0.5);  // 0.7 s
    EXPECT_EQ(fx.ParticleCount(), 7);
    Seconds(0.5);  // 1.2 s
    EXPECT_EQ(fx.ParticleCount(), 11);
    fx.Play();  // already playing: nothing restarts, no extra burst
    EXPECT_EQ(fx.ParticleCount(), 11);
    // Two full cycles of 0.5 s are taken off 1.2 s, which also shows that the second Play did not
    // rewind the clock.
    EXPECT_NEAR(fx.CycleTime(), 0.2f, 1e-3f);
}

TEST_F(ParticleSystemTest, StopEndsEmissionWhileParticlesLiveOutUnlessCleared) {
    ParticleSettings s = Still();
    s.looping = true;
    s.rateOverTime = 20.0f;
    s.lifetime = 1.0f;
    ParticleSystem& fx = Add(s);
    fx.Play();
    // Longer than one lifetime, so births and deaths balance at 20 a second times 1 s.
    Seconds(1.5);
    const int before = fx.ParticleCount();
    EXPECT_NEAR(before, 20, 1);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.IsAlive());
    Seconds(0.5);
    EXPECT_GT(fx.ParticleCount(), 0);
    EXPECT_LT(fx.ParticleCount(), before);
    // 1.1 s after Stop, past the 1 s lifetime of even the youngest particle.
    Seconds(0.6);
    EXPECT_FALSE(fx.IsAlive());

    fx.Play();
    Seconds(0.5);
    EXPECT_GT(fx.ParticleCount(), 0);
    // This form removes the living particles at once, where the plain Stop above let them age out.
    fx.Stop(true, true);
    EXPECT_EQ(fx.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ChildrenPlayAndStopWithTheirParentUnlessAskedNotTo) {
    ParticleSettings s = Still();
    s.looping = true;
    ParticleSystem& blast = Add(s, "blast");
    ParticleSystem& smoke = Add(s, "smoke", &blast.transform());
    // A grandchild of blast, so Play and Stop have to reach the whole subtree and not just direct
    // children.
    ParticleSystem& sparks = Add(s, "sparks", &smoke.transform());
    blast.Play();
    EXPECT_TRUE(smoke.IsPlaying());
    EXPECT_TRUE(sparks.IsPlaying());
    blast.Stop();
    EXPECT_FALSE(smoke.IsPlaying());
    EXPECT_FALSE(sparks.IsPlaying());
    blast.Play(false);
    EXPECT_TRUE(blast.IsPlaying());
    EXPECT_FALSE(smoke.IsPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndDeactivation) {
    ParticleSettings s = Still();
    s.playOnAwake = true;
    s.looping = true;
    s.lifetime = 5.0f;
    s.bursts = {{0.0f, 4}};
    ParticleSystem& fx = Add(s);
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.ParticleCount(), 4);
    fx.gameObject().SetActive(false);
    EXPECT_FALSE(fx.IsAlive());
    fx.gameObject().SetActive(true);  // enabled again: plays again from the start
    // Four and not eight: the particles from before the deactivation are gone, and the start burst
    // has fired afresh.
    EXPECT_EQ(fx.ParticleCount(), 4);
}

TEST_F(ParticleSystemTest, SimulatesOnGameTime) {
    ParticleSettings s = Still();
    s.lifetime = 1.0f;
    s.bursts = {{0.0f, 5}};
    ParticleSystem& fx = Add(s);
    fx.Play();
    Seconds(0.5);
    Time::SetTimeScale(0.0f);
    // The engine still ticks 300 frames here, but at scale 0 no game time passes, so ages must not
    // move.
    Seconds(5.0);
    EXPECT_EQ(fx.ParticleCount(), 5);
    EXPECT_NEAR(fx.Particles()[0].age, 0.5f, 1e-3f);
    Time::SetTimeScale(0.25f);
    Seconds(1.0);  // a quarter second of game time
    EXPECT_NEAR(fx.Particles()[0].age, 0.75f, 1e-3f);
    Time::SetTimeScale(1.0f);
    // Age reaches 0.75 + 0.3 = 1.05 s, just past the lifetime.
    Seconds(0.3);
    EXPECT_EQ(fx.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmissionWithOneLogLine) {
    ParticleSettings s = Still();
    s.maxParticles = 50;
    s.lifetime = 5.0f;
    s.bursts = {{0.0f, 80}};
    ParticleSystem& fx = Add(s);
    LogCapture log;
    fx.Play();
    // The burst asked for 80 and got 50; this asks for 10 more and gets none. Both calls run into
    // the limit, yet a single line is logged.
    fx.Emit(10);
    EXPECT_EQ(fx.ParticleCount(), 50);
    EXPECT_EQ(log.Count("limit of 50"), 1) << log.Text();
}

TEST_F(ParticleSystemTest, DirectionsStayInsideTheConeAboutTheChosenAxis) {
    struct Case {
        ParticleSettings::Axis axis;
        ParticleSettings::Space space;
        float cone;
    };
    // The 0 degree cone demands one exact direction, and the 180 degree cone takes in the whole
    // sphere, so there the lower bound on the widest angle is the real check.
    const Case cases[] = {
        {ParticleSettings::Axis::Forward, ParticleSettings::Space::World, 30.0f},
        {ParticleSettings::Axis::Up, ParticleSettings::Space::World, 10.0f},
        {ParticleSettings::Axis::Forward, ParticleSettings::Space::Local, 0.0f},
        {ParticleSettings::Axis::Up, ParticleSettings::Space::World, 180.0f},
    };
    for (const Case& c : cases) {
        ParticleSettings s = Still();
        s.axis = c.axis;
        s.space = c.space;
        s.coneAngle = c.cone;
        s.startSpeed = {2.0f, 4.0f};
        ParticleSystem& fx = Add(s);
        // The pose is set before Emit because world-space particles take their place and direction
        // from it at birth.
        fx.transform().SetPosition({1, 2, 3});
        fx.transform().SetRotation(Quaternion::Euler(0, 90, 30));
        fx.Emit(400);
        const Vector3 localAxis =
            c.axis == ParticleSettings::Axis::Forward ? Vector3::Forward() : Vector3::Up();
        // World particles store velocity in world axes, so the expected axis is turned with the
        // object; local ones store it in the object's own frame.
        const Vector3 axis =
            c.space == ParticleSettings::Space::World ? fx.transform().Rotation() * localAxis : localAxis;
        float widest = 0.0f;
        for (const Particle& p : fx.Particles()) {
            const float angle = Vector3::Angle(p.velocity, axis);
            widest = std::max(widest, angle);
            EXPECT_LE(angle, c.cone + 0.1f);
            EXPECT_GE(p.velocity.Magnitude(), 2.0f - 1e-4f);
            EXPECT_LE(p.velocity.Magnitude(), 4.0f + 1e-4f);
            EXPECT_EQ(fx.WorldPosition(p), Vector3(1, 2, 3));
        }
        // Guards against a system that emits too narrowly, which the upper bound alone would
        // accept. For the 30 degree cone some particle must reach 27 degrees.
        EXPECT_GE(widest, c.cone * 0.9f) << "the cone's edge is reached";
    }
}

TEST_F(ParticleSystemTest, GravitySizeAndColourOverLife) {
    ParticleSettings s = Still();
    s.space = ParticleSettings::Space::World;
    s.gravityModifier = 2.0f;
    s.lifetime = 1.0f;
    s.startSize = 0.4f;
    s.sizeOverLifeEnd = 0.0f;
    s.startColor = Color(1, 0.5f, 0, 1);
    s.colorOverLifeEnd = Color(1, 1, 1, 0);
    s.bursts = {{0.0f, 1}};
    ParticleSystem& fx = Add(s);
    fx.Play();
    Seconds(0.5);
    const Particle& p = fx.Particles()[0];
    // Twice 9.81 for half a second gives 9.81 downwards.
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // Stepping once a frame shifts the drop of 2.4525 by about 19.62 * 0.5 / 60 / 2 = 0.082, which
    // the 0.1 tolerance covers.
    EXPECT_NEAR(p.position.y, -0.5f * 19.62f * 0.25f, 0.1f);  // close to g t^2 / 2 at frame steps
    EXPECT_NEAR(p.size, 0.2f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    // The end colour multiplies the start colour: green stays 0.5 * 1. A blend from 0.5 towards 1
    // would read 0.75 here.
    EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheirObjectAndWorldOnesStayBehind) {
    ParticleSettings s = Still();
    s.lifetime = 5.0f;
    s.bursts = {{0.0f, 1}};
    ParticleSystem& local = Add(s, "local");
    s.space = ParticleSettings::Space::World;
    ParticleSystem& world = Add(s, "world");
    local.Play();
    world.Play();
    // Both particles were born at the origin. Moving the objects without a tick shows that
    // WorldPosition applies the current transform to local particles and leaves world ones alone.
    local.transform().SetPosition({0, 0, 4});
    world.transform().SetPosition({0, 0, 4});
    EXPECT_EQ(local.WorldPosition(local.Particles()[0]), Vector3(0, 0, 4));
    EXPECT_EQ(world.WorldPosition(world.Particles()[0]), Vector3(0, 0, 0));
}

TEST_F(ParticleSystemTest, BadSettingsAreLoggedAndReplacedOnPlay) {
    ParticleSettings s = Still();
    s.duration = -1.0f;
    s.lifetime = 0.0f;
    s.coneAngle = 270.0f;
    s.rateOverTime = -5.0f;
    s.startSize = {0.5f, 0.1f};
    ParticleSystem& fx = Add(s);
    LogCapture log;
    fx.Play();
    // One line for each of the five bad values. The capture starts after Add, so the lines counted
    // come from Play.
    EXPECT_EQ(log.Count("'fx'"), 5) << log.Text();
    EXPECT_FLOAT_EQ(fx.Settings().duration, 1.0f);
    EXPECT_FLOAT_EQ(fx.Settings().lifetime.min, 1.0f);
    EXPECT_FLOAT_EQ(fx.Settings().coneAngle, 180.0f);
    EXPECT_FLOAT_EQ(fx.Settings().rateOverTime, 0.0f);
    // The range was given with its ends reversed; afterwards the smaller value is the minimum.
    EXPECT_FLOAT_EQ(fx.Settings().startSize.min, 0.1f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameEffect) {
    ParticleSettings s = Still();
    s.startSpeed = {1.0f, 5.0f};
    s.coneAngle = 60.0f;
    s.radius = 0.5f;
    ParticleSystem& a = Add(s, "a");
    ParticleSystem& b = Add(s, "b");
    a.Emit(20);
    b.Emit(20);
    for (int i = 0; i < 20; ++i) {
        // Exact equality holds because each system draws from its own sequence. With a shared one,
        // b would continue where a left off and differ.
        EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
        EXPECT_LE(a.Particles()[i].position.Magnitude(), 0.5f + 1e-5f);
    }
}

}  // namespace
}  // namespace engine
