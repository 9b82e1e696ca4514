#include <gtest/gtest.h>

#include <stdexcept>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace test;

namespace {

using Events = std::vector<std::string>;

/// A kinematic ball carried by its transform through a static trigger box at the origin.
struct PassThrough : ::testing::Test {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {1, 1, 1}, true);
    GameObject& ball = Sphere("ball", {-3, 0, 0}, 0.2f);
    Rigidbody& body = Body(ball, true);
    ContactLog& zoneLog = Listen(zone);
    ContactLog& ballLog = Listen(ball);
};

}  // namespace

TEST_F(PassThrough, EnterOnceWhileInsideThenExitOnce) {
    std::vector<int> insideSteps;
    for (int i = 0; i < 30; ++i) {
        ball.transform().SetPosition({-3.0f + 0.2f * float(i), 0, 0});
        int before = zoneLog.enters;
        Step(e);
        if (zoneLog.enters != before) insideSteps.push_back(i);
    }
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball"}));
    EXPECT_EQ(ballLog.events, (Events{"enter zone", "exit zone"}));
    // The ball (radius 0.2) first touches the half-unit box when its centre reaches -0.7.
    ASSERT_EQ(insideSteps.size(), 1u);
    EXPECT_EQ(insideSteps[0], 12);  // x = -0.6
    EXPECT_EQ(e.GetModule<PhysicsWorld>().TriggerPairCount(), 0u);
}

TEST_F(PassThrough, PairsNeedARigidBodyOnOneSide) {
    // Scenery overlapping scenery at load: a trigger in a wall, two triggers in each other.
    GameObject& wall = Box("wall", {0, 0, 0}, {3, 3, 0.2f});
    GameObject& prop = Sphere("prop", {0.2f, 0, 0}, 0.3f, true);
    ContactLog& wallLog = Listen(wall);
    ContactLog& propLog = Listen(prop);
    Step(e, 3);
    EXPECT_EQ(zoneLog.enters, 0);
    EXPECT_EQ(wallLog.enters, 0);
    EXPECT_EQ(propLog.enters, 0);
    // The moment one side has a body (a kinematic one counts), the pairs report.
    Body(prop, true);
    Step(e);
    EXPECT_EQ(propLog.events, (Events{"enter zone", "enter wall"}));
    EXPECT_EQ(wallLog.events, (Events{"enter prop"}));
    EXPECT_EQ(zoneLog.events, (Events{"enter prop"}));
}

TEST_F(PassThrough, SolidAgainstSolidIsNoTriggerPair) {
    GameObject& wall = Box("wall", {0, 0, 0}, {3, 3, 0.2f});
    ContactLog& wallLog = Listen(wall);
    ball.transform().SetPosition({0, 0, 0});
    Step(e, 2);
    EXPECT_EQ(wallLog.enters, 0);
    EXPECT_EQ(ballLog.events, (Events{"enter zone"}));
}

TEST_F(PassThrough, ColliderOnAChildReportsToTheBodyObjectToo) {
    GameObject& hand = Sphere("hand", {-3, 0, 0}, 0.1f, false, &ball.transform());
    ContactLog& handLog = Listen(hand);
    EXPECT_EQ(ColliderOf(hand).AttachedRigidbody(), &body) << "known before the world's next step";
    hand.transform().SetLocalPosition({1.5f, 0, 0});
    ball.transform().SetPosition({-2, 0, 0});  // hand at -0.5: inside; ball at -2: outside
    Step(e);
    EXPECT_EQ(handLog.events, (Events{"enter zone"}));
    EXPECT_EQ(ballLog.events, (Events{"enter zone"}));
    EXPECT_EQ(zoneLog.events, (Events{"enter hand"}));
    ASSERT_EQ(ColliderOf(hand).AttachedRigidbody(), &body);
    ball.transform().SetPosition({-4, 0, 0});
    Step(e);
    EXPECT_EQ(ballLog.events, (Events{"enter zone", "exit zone"}));
    EXPECT_EQ(zoneLog.events, (Events{"enter hand", "exit hand"}));
}

TEST(TriggerBodies, ATriggerOnAFallingBodyIsSeenWhereTheStepLeftIt) {
    Engine e;
    GameObject& table = Box("table", {0, 0, 0}, {4, 1, 4});
    ContactLog& tableLog = Listen(table);
    GameObject& ball = Sphere("ball", {0, 3, 0}, 0.25f);
    Rigidbody& rb = Body(ball, false);
    GameObject& sensor = Sphere("sensor", {0, 3, 0}, 0.5f, true, &ball.transform());
    ContactLog& sensorLog = Listen(sensor);
    ContactLog& ballLog = Listen(ball);
    int enteredAt = -1;
    float heightThen = 0;
    for (int i = 0; i < 100 && enteredAt < 0; ++i) {
        Step(e);
        if (sensorLog.enters > 0) {
            enteredAt = i;
            heightThen = ball.transform().Position().y;
        }
    }
    ASSERT_GE(enteredAt, 0);
    // The table's top is at 0.5 and the sensor reaches half a unit below the ball: it touches
    // when the ball comes below 1.0, in the very step it gets there.
    EXPECT_LT(heightThen, 1.0f);
    EXPECT_GT(heightThen, 1.0f + rb.Velocity().y * 0.02f - 0.01f);
    Step(e, 100);
    EXPECT_EQ(sensorLog.events, (Events{"enter table"}));
    EXPECT_EQ(ballLog.events, (Events{"enter table"})) << "the body's object hears its child's pairs";
    EXPECT_EQ(tableLog.events, (Events{"enter sensor"}));
    EXPECT_NEAR(ball.transform().Position().y, 0.75f, 0.02f) << "the solid ball rests on the table";
}

namespace {

struct LeaveCase {
    const char* name;
    void (*leave)(GameObject& ball);
    void (*comeBack)(GameObject& ball);
    bool ballHearsExit;  // the ball's own components still active
};

const LeaveCase kLeaveCases[] = {
    {"collider disabled", [](GameObject& b) { ColliderOf(b).SetEnabled(false); },
     [](GameObject& b) { ColliderOf(b).SetEnabled(true); }, true},
    {"object deactivated", [](GameObject& b) { b.SetActive(false); },
     [](GameObject& b) { b.SetActive(true); }, false},
    {"parent deactivated", [](GameObject& b) { b.transform().Parent()->gameObject().SetActive(false); },
     [](GameObject& b) { b.transform().Parent()->gameObject().SetActive(true); }, false},
    {"set to solid", [](GameObject& b) { ColliderOf(b).SetIsTrigger(false); },
     [](GameObject& b) { ColliderOf(b).SetIsTrigger(true); }, true},
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveAndComeBack : public ::testing::TestWithParam<LeaveCase> {};

}  // namespace

TEST_P(LeaveAndComeBack, ExitIsReportedAndTheColliderReenters) {
    const LeaveCase& c = GetParam();
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {1, 1, 1});  // solid scenery; the ball is the trigger
    GameObject& holder = GameObject::Create("holder");
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f, true, &holder.transform());
    Body(ball, true);
    ContactLog& zoneLog = Listen(zone);
    ContactLog& ballLog = Listen(ball);
    Step(e);
    ASSERT_EQ(zoneLog.events, (Events{"enter ball"}));
    c.leave(ball);
    Step(e);
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball"})) << c.name;
    EXPECT_EQ(ballLog.exits, c.ballHearsExit ? 1 : 0) << c.name;
    Step(e);
    EXPECT_EQ(zoneLog.exits, 1) << c.name;
    c.comeBack(ball);
    Step(e);
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball", "enter ball"})) << c.name;
    EXPECT_EQ(ballLog.enters, 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveAndComeBack, ::testing::ValuesIn(kLeaveCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n) {
        if (ch == ' ') ch = '_';
    }
    return n;
});

TEST(TriggerLeave, LeavingAndComingBackBeforeAStepStillEndsThePair) {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {1, 1, 1}, true);
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Body(ball, true);
    ContactLog& zoneLog = Listen(zone);
    Step(e);
    ball.SetActive(false);
    ball.SetActive(true);
    Step(e);
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball", "enter ball"}));
}

TEST(TriggerLeave, DisabledRigidbodyTurnsItsCollidersIntoScenery) {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {1, 1, 1}, true);
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Rigidbody& rb = Body(ball, true);
    ContactLog& zoneLog = Listen(zone);
    Step(e);
    rb.SetEnabled(false);
    Step(e);
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball"}));
    EXPECT_EQ(ColliderOf(ball).AttachedRigidbody(), nullptr);
    rb.SetEnabled(true);
    Step(e);
    EXPECT_EQ(zoneLog.events, (Events{"enter ball", "exit ball", "enter ball"}));
}

namespace {

/// Destroys the other collider's object when touched.
class Destroyer : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Destroy(&other.gameObject()); }
};

/// Fails the test if it is ever called once its object is marked for destruction.
class MustNotHearAfterDeath : public ContactLog {
public:
    void OnTriggerEnter(Collider& other) override {
        EXPECT_FALSE(gameObject().IsDestroyRequested());
        ContactLog::OnTriggerEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        EXPECT_FALSE(gameObject().IsDestroyRequested());
        ContactLog::OnTriggerExit(other);
    }
};

}  // namespace

TEST(TriggerLifetime, DestroyedObjectsAreNeverCalledAndTheSurvivorGetsItsExit) {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.AddComponent<Destroyer>();  // added first: it runs before the log below hears the enter
    ContactLog& zoneLog = Listen(zone);
    std::vector<Ref<GameObject>> balls;
    for (int i = 0; i < 3; ++i) {
        GameObject& b = Sphere("ball" + std::to_string(i), {float(i) * 0.3f - 0.3f, 0, 0}, 0.1f);
        Body(b, i == 1);  // dynamic and kinematic alike
        b.GetComponent<Rigidbody>()->SetUseGravity(false);
        b.AddComponent<MustNotHearAfterDeath>();
        balls.emplace_back(b);
    }
    Step(e);  // all three enter; the zone destroys each (at the end of the frame)
    EXPECT_EQ(zoneLog.enters, 3);
    EXPECT_EQ(zoneLog.exits, 3) << "each destroyed ball ends its pair with the survivor";
    EXPECT_EQ(e.GetModule<PhysicsWorld>().TriggerPairCount(), 0u);
    for (const Ref<GameObject>& b : balls) EXPECT_FALSE(b);
    Step(e, 3);
    EXPECT_EQ(zoneLog.exits, 3);
}

TEST(TriggerLifetime, DestroyingTheTriggerMidContactLeavesNoDanglingPair) {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Body(ball, true);
    ContactLog& ballLog = Listen(ball);
    Step(e);
    Object::Destroy(zone);
    Step(e);  // the zone dies at the end of this frame: the ball hears the exit then
    EXPECT_EQ(ballLog.events, (Events{"enter zone", "exit zone"}));
    Step(e, 2);
    // A new zone in the same place begins a new pair.
    Box("zone2", {0, 0, 0}, {2, 2, 2}, true);
    Step(e);
    EXPECT_EQ(ballLog.events, (Events{"enter zone", "exit zone", "enter zone2"}));
}

TEST(TriggerLifetime, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    struct Thrower : Component {
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    Engine e;
    LogCapture capture;
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.AddComponent<Thrower>();
    ContactLog& zoneLog = Listen(zone);
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Body(ball, true);
    ContactLog& ballLog = Listen(ball);
    Step(e);
    EXPECT_TRUE(capture.Contains("OnTriggerEnter")) << capture.Text();
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ(zoneLog.enters, 1);
    EXPECT_EQ(ballLog.enters, 1);
}

TEST(TriggerLifetime, DisabledComponentsStillHear) {
    Engine e;
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    ContactLog& zoneLog = Listen(zone);
    zoneLog.SetEnabled(false);
    GameObject& ball = Sphere("ball", {0, 0, 0}, 0.2f);
    Body(ball, true);
    Step(e);
    EXPECT_EQ(zoneLog.enters, 1);
}

TEST_F(PassThrough, IgnoredLayersFormNoPairsAndTouchingPairsEnd) {
    // A wall the ball rests in, and the zone it also touches: only the wall's layer is ignored.
    GameObject& wall = Box("wall", {0, 0, 0}, {3, 3, 0.2f}, true);
    ContactLog& wallLog = Listen(wall);
    ColliderOf(wall).SetLayer(5);
    ColliderOf(ball).SetLayer(6);
    Physics::IgnoreLayerContacts(6, 5);
    EXPECT_TRUE(Physics::LayerContactsIgnored(5, 6)) << "either way round";
    ball.transform().SetPosition({0, 0, 0});
    Step(e, 2);
    EXPECT_EQ(wallLog.enters, 0);
    EXPECT_EQ(ballLog.events, (Events{"enter zone"}));

    // Let the layers meet: the pair begins; ignore them again: it ends at the next step.
    Physics::IgnoreLayerContacts(5, 6, false);
    Step(e);
    EXPECT_EQ(wallLog.events, (Events{"enter ball"}));
    Physics::IgnoreLayerContacts(5, 6);
    Step(e);
    EXPECT_EQ(wallLog.events, (Events{"enter ball", "exit ball"}));

    // A layer that does not exist changes nothing.
    LogCapture log;
    Physics::IgnoreLayerContacts(32, 0);
    ColliderOf(ball).SetLayer(-1);
    EXPECT_EQ(ColliderOf(ball).Layer(), 6);
    EXPECT_TRUE(log.Contains("layer"));
}
