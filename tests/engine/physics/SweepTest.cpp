#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Random.h"

using namespace engine;
using namespace test;

namespace {

/// Carries its object along by moving the transform, as the game's bullet does.
class Mover : public Component {
public:
    Vector3 velocity;
    bool inFixedUpdate = true;
    /// Distance to `watch` as each physics step saw it (the closest of them).
    Vector3 watch;
    float closestAtAStep = 1e9f;
    void FixedUpdate() override {
        if (inFixedUpdate) Move();
        closestAtAStep = std::min(closestAtAStep, Vector3::Distance(transform().Position(), watch));
    }
    void Update() override {
        if (!inFixedUpdate) Move();
    }

private:
    void Move() { transform().SetPosition(transform().Position() + velocity * Time::DeltaTime()); }
};

struct ShotCase {
    const char* name;
    bool bulletIsTrigger;
    bool headIsTrigger;
    bool moveInFixedUpdate;
    double frame;  // seconds a tick
};

const ShotCase kShotCases[] = {
    {"solid bullet, trigger head, fixed update", false, true, true, 0.02},
    {"trigger bullet, solid head, update at 60 Hz", true, false, false, 1.0 / 60.0},
    {"trigger bullet, trigger head, update at 144 Hz", true, true, false, 1.0 / 144.0},
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class SweptBullet : public ::testing::TestWithParam<ShotCase> {};

Vector3 RandomUnit() {
    for (;;) {
        Vector3 v{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        if (v.SqrMagnitude() > 0.01f && v.SqrMagnitude() <= 1.0f) return v.Normalized();
    }
}

}  // namespace

// A 0.05-radius bullet moving 0.4 units a step through a 0.25-radius head: most shots never
// overlap the head at the end of a step, so only the sweep can see them.
TEST_P(SweptBullet, NeverMissesASmallHead) {
    const ShotCase& c = GetParam();
    Random::InitState(20240611);
    Engine e;
    GameObject& head = Sphere("head", {0, 1.6f, 0}, 0.25f, c.headIsTrigger);
    Body(head, true);
    ContactLog& headLog = Listen(head);
    constexpr float kSpeed = 20.0f;  // 0.4 a step
    constexpr int kShots = 150;
    int sweptOnly = 0;
    for (int shot = 0; shot < kShots; ++shot) {
        // A new place for the head, a random line through it, a random start phase.
        Vector3 headAt{Random::Range(-2.0f, 2.0f), Random::Range(0.5f, 2.0f), Random::Range(-2.0f, 2.0f)};
        head.transform().SetPosition(headAt);
        Vector3 dir = RandomUnit();
        Vector3 side = Vector3::Cross(dir, RandomUnit()).Normalized();
        // Aimed uniformly over a disc a little smaller than the radius sum (0.3).
        float miss = 0.29f * std::sqrt(Random::Value());
        Vector3 start = headAt + side * miss - dir * (3.0f + Random::Range(0.0f, 0.4f));
        GameObject& bullet = Sphere("bullet", start, 0.05f, c.bulletIsTrigger);
        Body(bullet, true);
        auto& mover = bullet.AddComponent<Mover>();
        mover.velocity = dir * kSpeed;
        mover.inFixedUpdate = c.moveInFixedUpdate;
        mover.watch = headAt;
        const int before = headLog.enters;
        for (double t = 0; t < 0.4; t += c.frame) e.Tick(c.frame);
        EXPECT_EQ(headLog.enters - before, 1) << c.name << ", shot " << shot << " missing by " << miss;
        if (mover.closestAtAStep >= 0.3f) ++sweptOnly;
        Object::Destroy(bullet);
        e.Tick(c.frame);
    }
    EXPECT_EQ(headLog.exits, kShots);
    EXPECT_GT(sweptOnly, kShots / 10) << "enough shots must pass the head between two steps";
}

INSTANTIATE_TEST_SUITE_P(Shots, SweptBullet, ::testing::ValuesIn(kShotCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) {
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return n;
});

TEST(Sweep, NearMissesAndTeleportsReportNothing) {
    Random::InitState(7);
    Engine e;
    GameObject& head = Sphere("head", {0, 1.6f, 0}, 0.25f, true);
    Body(head, true);
    ContactLog& headLog = Listen(head);
    GameObject& bullet = Sphere("bullet", {0, 1.6f, -3}, 0.05f);
    Rigidbody& rb = Body(bullet, true);
    auto& mover = bullet.AddComponent<Mover>();
    for (int shot = 0; shot < 40; ++shot) {
        Vector3 dir = RandomUnit();
        Vector3 side = Vector3::Cross(dir, RandomUnit()).Normalized();
        Vector3 start = Vector3(0, 1.6f, 0) + side * Random::Range(0.32f, 0.6f) - dir * 3.0f;
        // Teleporting the bullet back to the start must not sweep through the head.
        rb.Teleport(start, Quaternion::Identity());
        mover.velocity = dir * 20.0f;
        Step(e, 16);
    }
    EXPECT_EQ(headLog.enters, 0);
}

TEST(Sweep, OneStepThroughSeveralTriggersReportsEveryOne) {
    Engine e;
    std::vector<ContactLog*> logs;
    logs.reserve(3);
    for (int i = 0; i < 3; ++i) {
        logs.push_back(
            &Listen(Sphere("head" + std::to_string(i), {0, 0, 1.0f + 0.6f * float(i)}, 0.2f, true)));
    }
    GameObject& bullet = Sphere("bullet", {0, 0, 0}, 0.05f);
    Body(bullet, true);
    Step(e);
    bullet.transform().SetPosition({0, 0, 3.5f});  // one move across all three
    Step(e);
    for (ContactLog* log : logs) {
        EXPECT_EQ(log->events, (std::vector<std::string>{"enter bullet"})) << log->Name();
    }
    Step(e);
    for (ContactLog* log : logs) EXPECT_EQ(log->exits, 1) << log->Name();
}

TEST(Sweep, FastDynamicBodyIsSweptAndStoppedBySolids) {
    Engine e;
    GameObject& plate = Box("plate", {0, 0, 0}, {2, 2, 0.02f}, true);
    ContactLog& plateLog = Listen(plate);
    GameObject& wall = Box("wall", {0, 0, 5}, {2, 2, 0.05f});
    (void)wall;
    GameObject& ball = Sphere("ball", {0, 0, -2}, 0.05f);
    Rigidbody& rb = Body(ball, false);
    rb.SetUseGravity(false);
    rb.SetContinuous(true);
    rb.SetVelocity({0, 0, 60});  // 1.2 a step: through the plate, then at the wall
    Step(e, 20);
    EXPECT_EQ(plateLog.events, (std::vector<std::string>{"enter ball", "exit ball"}));
    EXPECT_LT(ball.transform().Position().z, 5.0f) << "went through the wall";
}

TEST(Sweep, SlowBodiesAreNotSwept) {
    Engine e;
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Rigidbody& rb = Body(ball, false);
    rb.SetUseGravity(false);
    rb.SetVelocity({0, 0, 5});  // 0.1 a step, under the ball's radius
    Step(e);
    EXPECT_EQ(e.GetModule<PhysicsWorld>().LastStepSweeps(), 0);
    rb.SetVelocity({0, 0, 50});
    Step(e);
    EXPECT_EQ(e.GetModule<PhysicsWorld>().LastStepSweeps(), 1);
}
