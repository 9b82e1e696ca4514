// Enemy behaviour: settling hits (head, body, blast, nothing), patrol, the alarm of a standing
// and of a covered enemy, death and the outline.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Vibration.h"
#include "engine/render/Outline.h"
#include "game/Players/Body.h"
#include "game/Players/Enemy.h"
#include "game/Players/Gun.h"
#include "game/Target.h"
#include "tests/game/support/CharacterScene.h"
#include "tests/game/support/ContactKit.h"

namespace {

using CharacterTest::Contact;
using CharacterTest::Touch;
using GameTest::EnemyOptions;
using GameTest::EnemyParts;

// World positions for an enemy standing at the obstacle's origin (2, 0, 0).
const engine::Vector3 kHeadHeight{2, 1.675f, 0};
const engine::Vector3 kSpineHeight{2, 1.2f, 0};
// 2.325 above the head contact and 2.8 above the spine contact, so a bullet reported here finds
// neither part near it.
const engine::Vector3 kAbove{2, 4, 0};

// Points are offsets from the obstacle, not world positions: {-2, 0, 0} becomes world x = 0,
// because the obstacle stands at x = 2.
EnemyOptions Patrolling(std::vector<engine::Vector3> points, float speed = 2.0f) {
    EnemyOptions o;
    o.walkPoints = std::move(points);
    o.speed = speed;
    return o;
}
// The enemy is built without a ragdoll; the tests that use this check whose bullet struck it and
// that a real bullet in flight reaches it.
EnemyOptions WithOwnTrigger() {
    EnemyOptions o;
    o.ragdoll = false;
    return o;
}
// Steps out to world (2, 0, -2) and walks back to (4, 0, 0).
EnemyOptions Covered() {
    EnemyOptions o;
    o.covered = true;
    o.point = {0, 0, -2};
    o.point2 = {2, 0, 0};
    return o;
}

class EnemyTest : public ::testing::Test {
protected:
    // One enemy at the obstacle's origin, and `others` more standing 4 apart along x.
    void LoadEnemies(const EnemyOptions& options = {}, int others = 0) {
        // The callback fills `first` while the scene is being built, so Enemy() may be called only
        // after LoadEnemies; before that `first.enemy` has not been set to the loaded enemy.
        scene = CharacterTest::Load(world, [this, options, others](Levels::Obstacle& obstacle) {
            first = GameTest::AddEnemy(obstacle, {0, 0, 0}, options);
            // The extra enemies stand at local x = 4, 8 and so on, world x = 6, 10, well clear of
            // contacts made around x = 2. They matter only for the enemy count.
            for (int i = 0; i < others; ++i) GameTest::AddEnemy(obstacle, {4.0f * float(i + 1), 0, 0});
        });
    }
    Players::Enemy& Enemy() { return *first.enemy; }
    int Count() { return scene.Generator().GetEnemyCount(); }
    int Coins() { return scene.Manager().CoinPower(); }

    // Declared first so that it is constructed before the scene and the parts, and destroyed after
    // them.
    GameTest::GameWorld world;
    CharacterTest::Scene scene;
    EnemyParts first;
};

// The whole path of a head shot, with a real bullet driven by stepping the world rather than a
// direct call of the trigger handler.
TEST_F(EnemyTest, PlayersBulletThroughTheHeadOfTheLastEnemy) {
    LoadEnemies();
    ASSERT_EQ(Count(), 1);
    // The request counter is not reset here, so the check below compares against this starting
    // value.
    const int vibrations = engine::Vibration::RequestCount();
    Players::Bullet& bullet = GameTest::AddBullet("Player bullet", true);
    // The bullet starts 1.5 short of the head on the -z side and is aimed along +z at the same
    // height, so its path goes straight through the head. It is placed and aimed before being
    // activated.
    bullet.transform().SetPosition(kHeadHeight + engine::Vector3{0, 0, -1.5f});
    bullet.transform().LookAt(kHeadHeight + engine::Vector3{0, 0, 5});
    bullet.gameObject().SetActive(true);

    ASSERT_TRUE(world.StepUntil([&] { return !Enemy().Alive(); }, 1.0));
    // Read straight after the death, before further steps let the released ragdoll carry the head
    // away. The bone may already have moved within the last step, hence the tolerance of 2 in the
    // label check.
    const engine::Vector3 head = first.head->transform().Position();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Coins(), 5);
    engine::Vector3 label;
    ASSERT_TRUE(CharacterTest::LastLabel(label));
    EXPECT_LT(engine::Vector3::Distance(label, CharacterTest::ScreenOf(scene, head)), 2.0f)
        << "paid at the head";
    // Last enemy and head shot: two slow-downs, the second shortening the already shortened step.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), CharacterTest::kSlowly);
    // The time scale is set to the slow value, so a second slow-down leaves it unchanged, while
    // the fixed step is multiplied each time: 0.02 becomes 0.02 * s, then 0.02 * s * s.
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f * CharacterTest::kSlowly * CharacterTest::kSlowly);
    EXPECT_EQ(engine::Vibration::RequestCount(), vibrations + 1);
    EXPECT_FALSE(first.animator->Enabled()) << "the ragdoll takes over";
    EXPECT_FALSE(first.gun->gameObject().ActiveSelf()) << "the gun is put away";
    for (auto* rb : Enemy().gameObject().GetComponentsInChildren<engine::Rigidbody>())
        EXPECT_FALSE(rb->IsKinematic());
    const auto kills = world.Trace("kill");
    // Asserted rather than expected, because the lines below index the first record.
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["enemy"], Enemy().Name());
    EXPECT_EQ(kills[0]["by"], "head");
    EXPECT_EQ(kills[0]["coins"], 5);

    // Long enough for the slow-down to run out and for the bullet to leave the body, so both a
    // second payment and a time setting left behind would show.
    world.StepSeconds(0.5);
    EXPECT_EQ(Coins(), 5) << "paid once although the bullet crossed several volumes";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
}

// Head or body decides the coins, 5 or 2. The fixed step gets one slow factor for a head shot and
// another for the last enemy, so a body hit with one enemy left keeps the full 0.02.
TEST(EnemyHitTest, PaysByThePartNearestTheContact) {
    struct Case {
        const char* what;
        engine::Vector3 at;
        int others;
        const char* by;
        int coins;
        float fixedStep;  // in units of 0.02
    };
    const float s = CharacterTest::kSlowly;
    const Case cases[] = {
        {"head, last enemy", kHeadHeight, 0, "head", 5, s * s},
        {"head, one more left", kHeadHeight, 1, "head", 5, s},
        {"body, last enemy", kSpineHeight, 0, "body", 2, s},
        {"body, one more left", kSpineHeight, 1, "body", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so coins and the kill trace start empty and can be compared
        // with absolute values.
        GameTest::GameWorld world;
        EnemyParts parts;
        CharacterTest::Scene scene = CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
            parts = GameTest::AddEnemy(obstacle, {0, 0, 0});
            for (int i = 0; i < c.others; ++i) GameTest::AddEnemy(obstacle, {4.0f * float(i + 1), 0, 0});
        });
        // One or two enemies depending on the case, so the countdown is checked as a difference.
        const int before = scene.Generator().GetEnemyCount();
        // Calling the handler directly gives exactly one contact and lets no time pass, which is
        // why the label and the fixed step can be compared without allowing for movement.
        parts.enemy->CallTriggerEnter(Contact(Constants::Tags::BULLET, c.at));
        EXPECT_EQ(scene.Generator().GetEnemyCount(), before - 1);
        EXPECT_EQ(scene.Manager().CoinPower(), c.coins);
        // The label belongs at the part that was hit, not at the contact point.
        engine::Transform* part =
            std::string(c.by) == "head" ? &parts.head->transform() : &parts.spine->transform();
        engine::Vector3 label;
        ASSERT_TRUE(CharacterTest::LastLabel(label));
        EXPECT_EQ(label, CharacterTest::ScreenOf(scene, part->Position()));
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f * c.fixedStep);
        ASSERT_EQ(world.Trace("kill").size(), 1u);
        EXPECT_EQ(world.Trace("kill")[0]["by"], c.by);
    }
}

// An explosion skips the search for the nearest part. From (2.6, 0, 0) the spine height is about
// 1.34 away and the head height about 1.78, yet 2 coins are still paid, with the label at the
// enemy's own position.
TEST_F(EnemyTest, BlastPaysTheBodyBonusAtTheEnemyWithoutLookingForParts) {
    LoadEnemies();
    // Level with the enemy's feet and more than 1 from every part: a bullet here would pay nothing.
    Touch(Enemy(), Contact(Constants::Tags::EXPLODE, {2.6f, 0, 0}));
    EXPECT_FALSE(Enemy().Alive());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Coins(), 2);
    engine::Vector3 label;
    ASSERT_TRUE(CharacterTest::LastLabel(label));
    EXPECT_EQ(label, CharacterTest::ScreenOf(scene, Enemy().transform().Position()));
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f) << "the blast slows time itself, not the enemy";
    EXPECT_TRUE(world.Log().Contains("jeeeez cry"));
    EXPECT_EQ(world.Trace("kill").at(0)["by"], "explosion");

    // A frame of 0.021 is slightly longer than the 0.02 fixed step, so a physics step falls due
    // and the push shows in the velocity. The blast is at x = 2.6 and the enemy at x = 2, so the
    // push points toward -x.
    world.Step(1, 0.021);
    EXPECT_LT(first.rigidbody->Velocity().x, -0.05f) << "thrown away from the blast";
}

TEST_F(EnemyTest, SettledEnemyIgnoresEveryLaterContact) {
    // The second enemy keeps the count at 1 after the first hit. With a single enemy it would
    // already be 0, where the counter stops, and a wrong second countdown would go unnoticed.
    LoadEnemies({}, 1);
    Enemy().CallTriggerEnter(Contact(Constants::Tags::BULLET, kHeadHeight));
    const int count = Count();
    const int vibrations = engine::Vibration::RequestCount();
    Enemy().CallTriggerEnter(Contact(Constants::Tags::BULLET, kSpineHeight));
    Touch(Enemy(), Contact(Constants::Tags::EXPLODE, kSpineHeight));
    EXPECT_EQ(Count(), count);
    // Still the 5 of the head shot; a second settlement would have added 2.
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(engine::Vibration::RequestCount(), vibrations);
    EXPECT_EQ(world.Trace("kill").size(), 1u);
}

// Counting down and settling are separate: a bullet that finds no part lowers the count on each
// contact but pays nothing, and the enemy can still be settled by a later hit.
TEST_F(EnemyTest, ContactWithNoHeadOrBodyNearCountsDownWithoutSettling) {
    LoadEnemies({}, 1);
    Enemy().CallTriggerEnter(Contact(Constants::Tags::BULLET, kAbove));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Coins(), 0);
    Enemy().CallTriggerEnter(Contact(Constants::Tags::BULLET, kAbove));
    EXPECT_EQ(Count(), 0) << "not settled, so counted again";
    // The kill trace differs from the Killed event: such a hit does raise the event, with an empty
    // `by` and 0 coins, but writes no trace record.
    EXPECT_TRUE(world.Trace("kill").empty());
    Enemy().CallTriggerEnter(Contact(Constants::Tags::BULLET, kSpineHeight));
    EXPECT_EQ(Count(), 0) << "the counter stops at 0";
    EXPECT_EQ(Coins(), 2);
}

TEST(EnemyKilledTest, TellsEachDeathOnceWithWhatStruckItAndWhatItPaid) {
    struct Hit {
        const char* tag;
        engine::Vector3 at;
    };
    // Holds copies of what the event reported; `by` is a std::string so that the comparison is by
    // content and not by pointer.
    struct Told {
        std::string by;
        int coins;
    };
    struct Case {
        const char* what;
        std::vector<Hit> hits;
        std::vector<Told> told;
    };
    // Each case lists the contacts in order and the kills expected from them. Two contacts still
    // give one kill, described by the first: a miss followed by a body hit is told as no part and
    // 0 coins, although the body hit pays 2 afterwards.
    const Case cases[] = {
        {"head", {{Constants::Tags::BULLET, kHeadHeight}}, {{"head", 5}}},
        {"body", {{Constants::Tags::BULLET, kSpineHeight}}, {{"body", 2}}},
        {"blast", {{Constants::Tags::EXPLODE, {2.6f, 0, 0}}}, {{"explosion", 2}}},
        // Dead at the first hit though it reached no part; the later one settles the coins only.
        {"no part, then the body",
         {{Constants::Tags::BULLET, kAbove}, {Constants::Tags::BULLET, kSpineHeight}},
         {{"", 0}}},
        {"settled, then hit again",
         {{Constants::Tags::BULLET, kHeadHeight}, {Constants::Tags::EXPLODE, kSpineHeight}},
         {{"head", 5}}},
        // Pays, but the enemy lives on: nothing died.
        {"untagged", {{"Untagged", kHeadHeight}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameTest::GameWorld world;
        EnemyParts parts;
        CharacterTest::Scene scene = CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
            parts = GameTest::AddEnemy(obstacle, {0, 0, 0});
            GameTest::AddEnemy(obstacle, {4, 0, 0});
        });
        std::vector<Told> told;
        // Alive() is sampled inside the callback, since looking afterwards could not show whether
        // the enemy was already dead when the kill was told.
        std::vector<bool> deadWhenTold;
        // Subscribed after loading and before the first contact, so no kill is missed.
        parts.enemy->Killed.Add([&](const Players::Enemy::Kill& kill) {
            EXPECT_EQ(kill.enemy, parts.enemy);
            told.push_back({kill.by, kill.coins});
            deadWhenTold.push_back(!parts.enemy->Alive());
            EXPECT_EQ(kill.Head(), std::string(kill.by) == "head");
            EXPECT_EQ(scene.Manager().CoinPower(), kill.coins)
                << "the coins are paid before the kill is told";
        });
        for (const Hit& hit : c.hits) parts.enemy->CallTriggerEnter(Contact(hit.tag, hit.at));
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(told.size(), c.told.size());
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].by, c.told[i].by);
            EXPECT_EQ(told[i].coins, c.told[i].coins);
            EXPECT_TRUE(deadWhenTold[i]);
        }
    }
}

// Settling does not depend on dying: the coins, the countdown and the release of the head's
// rigidbody all happen, while the animator and the patrol carry on.
TEST_F(EnemyTest, UntaggedContactSettlesLikeABulletButLeavesTheEnemyAlive) {
    LoadEnemies(Patrolling({{0, 0, 0}, {0, 0, 2}}));
    Touch(Enemy(), Contact("Untagged", kHeadHeight));
    EXPECT_TRUE(world.Log().Contains("jeeeez cry"));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Coins(), 5);
    EXPECT_TRUE(Enemy().Alive());
    EXPECT_TRUE(first.animator->Enabled());
    EXPECT_FALSE(first.head->GetComponent<engine::Rigidbody>()->IsKinematic());
    // The one subscriber is the patrol; death empties this list, as the patrol and step-out tests
    // check.
    EXPECT_EQ(Enemy().OnAliveUpdate.Count(), 1) << "still patrolling";
}

TEST_F(EnemyTest, EnemysBulletIsIgnoredAndPlayersBulletSettles) {
    LoadEnemies(WithOwnTrigger());
    // The last argument of Contact says whether the bullet is the player's. The two contacts
    // differ in nothing else, so the owner alone decides the outcome.
    Touch(Enemy(), Contact(Constants::Tags::BULLET, kHeadHeight, false));
    EXPECT_TRUE(Enemy().Alive());
    EXPECT_EQ(Count(), 1);
    Touch(Enemy(), Contact(Constants::Tags::BULLET, kHeadHeight, true));
    EXPECT_FALSE(Enemy().Alive());
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(world.Log().Contains("jeeeez cry"));
}

TEST_F(EnemyTest, OwnTriggerHearsThePlayersBulletThroughPhysics) {
    LoadEnemies(WithOwnTrigger());
    Players::Bullet& bullet = GameTest::AddBullet("Player bullet", true);
    // Flies along +z at height 1 from 2 in front of the enemy. No handler is called by hand, so
    // the hit has to come from the physics step.
    bullet.transform().SetPosition({2, 1, -2});
    bullet.transform().LookAt({2, 1, 5});
    bullet.gameObject().SetActive(true);
    ASSERT_TRUE(world.StepUntil([&] { return !Enemy().Alive(); }, 1.0));
    EXPECT_EQ(Count(), 0);
}

TEST_F(EnemyTest, PatrolWalksThePointsInOrderAndWraps) {
    // Walk points at world x = 0 and x = 4; the enemy starts between them at x = 2.
    LoadEnemies(Patrolling({{-2, 0, 0}, {2, 0, 0}}, 4.0f));
    EXPECT_EQ(first.animator->CurrentState(), "Walk");
    // At speed 4 the walk covers 2 units to the first point and then 4 for each leg, so turns are
    // due after about 0.5, 1.5 and 2.5 seconds of walking.
    std::vector<float> turns;  // x where the walk changed direction
    float lastX = Enemy().transform().Position().x;
    float lastDir = 0;
    for (int i = 0; i < 240; ++i) {
        world.Step(1);
        const float x = Enemy().transform().Position().x;
        const float dir = x - lastX;
        // Frames with almost no movement are skipped and keep the last direction, so a pause at a
        // point is not taken for a turn. When the sign does flip, lastX is the position before the
        // first step back, which is the turning point itself.
        if (std::abs(dir) > 1e-4f) {
            if (lastDir != 0 && (dir > 0) != (lastDir > 0)) turns.push_back(lastX);
            lastDir = dir;
        }
        lastX = x;
    }
    ASSERT_GE(turns.size(), 3u);
    EXPECT_NEAR(turns[0], 0.0f, 0.15f);
    EXPECT_NEAR(turns[1], 4.0f, 0.15f);
    EXPECT_NEAR(turns[2], 0.0f, 0.15f) << "back to the first point after the last";
}

TEST_F(EnemyTest, OneWalkPointNeverPatrolsNotEvenAfterTheAlarm) {
    LoadEnemies(Patrolling({{0, 0, 3}}));
    const engine::Vector3 start = Enemy().transform().Position();
    Enemy().KillPlayer();
    // Checked after each step, so that even a brief spell of walking is caught.
    for (int i = 0; i < 200; ++i) {
        world.Step(1);
        ASSERT_NE(first.animator->CurrentState(), "Walk");
    }
    EXPECT_EQ(Enemy().transform().Position(), start);
}

TEST_F(EnemyTest, AlarmTurnsShootsAndKillsThePlayer) {
    LoadEnemies();
    // Starts facing +x, a quarter turn from the player, whose direction is a yaw of 180; otherwise
    // there would be no turn to observe.
    Enemy().transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    Enemy().KillPlayer();
    EXPECT_EQ(first.animator->CurrentState(), "Stay");
    world.Step(1);
    EXPECT_EQ(first.animator->CurrentState(), "Fire");
    world.StepSeconds(0.35);
    // DeltaAngle compares across the wrap-around, so a yaw reported as -180 counts as 180.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(Enemy().transform().EulerAngles().y, 180.0f), 0.0f, 0.5f)
        << "a 0.3 s turn toward the player character";
    ASSERT_TRUE(world.StepUntil([&] { return !scene.player->Alive(); }, 5.0));
    EXPECT_EQ(scene.Manager().GameStatus(), Levels::GameStatusType::Lose);
    EXPECT_EQ(world.Trace("shot").size() >= 2, true);

    // A second alarm: the turn target is already the player, yet it fires again.
    const int tweens = engine::Tween::ActiveCount();
    // Baselines taken before the second alarm: the tween count must stay the same and the number
    // of shots must grow, even though the player is already dead.
    const auto fired = world.Trace("shot").size();
    Enemy().KillPlayer();
    world.Step(1);
    EXPECT_EQ(engine::Tween::ActiveCount(), tweens) << "no new turn";
    EXPECT_EQ(first.animator->CurrentState(), "Fire");
    world.StepSeconds(1.0);
    EXPECT_GT(world.Trace("shot").size(), fired);
}

TEST_F(EnemyTest, CoveredEnemyStepsOutShootsAndWalksBack) {
    LoadEnemies(Covered());
    Enemy().KillPlayer();
    world.StepSeconds(0.5);
    // The way out is 2 units, about 0.29 s at speed 7, so half a second is enough to arrive and
    // start firing.
    EXPECT_LT(engine::Vector3::Distance(Enemy().transform().Position(), {2, 0, -2}), 0.15f) << "at speed 7";
    EXPECT_EQ(first.animator->CurrentState(), "Fire");
    // The way back from (2, 0, -2) to (4, 0, 0) is about 2.83 units, or 0.4 s, which leaves most
    // of this time for the shooting.
    world.StepSeconds(2.5);
    EXPECT_LT(engine::Vector3::Distance(Enemy().transform().Position(), {4, 0, 0}), 0.15f);
    EXPECT_FALSE(scene.player->Alive());
    world.StepSeconds(2.0);
    EXPECT_LT(engine::Vector3::Distance(Enemy().transform().Position(), {4, 0, 0}), 0.15f)
        << "no second step-out";
}

// Shooting depends on the turn check. While it fails, the enemy keeps going between its two points
// instead of staying at the second.
TEST_F(EnemyTest, CoveredEnemyWhoseTurnCheckFailsShuttlesWithoutShooting) {
    LoadEnemies(Covered());
    // The head looks a quarter turn off the body: the turn check never passes.
    first.body->_headLookAt->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    Enemy().KillPlayer();
    int visitsOut = 0;
    bool wasOut = false;
    for (int i = 0; i < 60 * 8; ++i) {
        world.Step(1);
        const bool out = engine::Vector3::Distance(Enemy().transform().Position(), {2, 0, -2}) < 0.15f;
        // Counts arrivals, not frames spent there: only the change from away to near adds one, so
        // waiting at the point is a single visit.
        if (out && !wasOut) ++visitsOut;
        wasOut = out;
    }
    EXPECT_GE(visitsOut, 2);
    EXPECT_TRUE(scene.player->Alive());
}

TEST_F(EnemyTest, CoveredEnemyKilledDuringItsStepOutFinishesTheWalkButNeverShoots) {
    LoadEnemies(Covered());
    Enemy().KillPlayer();
    // Two frames are enough to start the step-out but too few to finish it, so the hit lands in
    // mid-walk.
    world.Step(2);
    // The enemy has left its starting place, so the head contact is built from its current
    // position instead of kHeadHeight.
    Enemy().CallTriggerEnter(
        Contact(Constants::Tags::BULLET, Enemy().transform().Position() + engine::Vector3{0, 1.675f, 0}));
    ASSERT_FALSE(Enemy().Alive());
    // No per-frame subscriber is left, yet the walk below still reaches its end: the step-out is
    // not driven by OnAliveUpdate, unlike the patrol.
    EXPECT_EQ(Enemy().OnAliveUpdate.Count(), 0);
    world.StepSeconds(3.0);
    EXPECT_LT(engine::Vector3::Distance(Enemy().transform().Position(), {4, 0, 0}), 0.15f);
    EXPECT_FALSE(first.bullet->gameObject().ActiveSelf()) << "a hidden gun releases nothing";
    EXPECT_TRUE(scene.player->Alive());
}

TEST_F(EnemyTest, DeathStopsThePatrolForGood) {
    LoadEnemies(Patrolling({{-2, 0, 0}, {2, 0, 0}}));
    world.Step(10);
    // Death is set directly, without a contact, so the stop comes from the change of state and not
    // from settling a hit.
    Enemy().SetAlive(false);
    EXPECT_EQ(Enemy().OnAliveUpdate.Count(), 0);
    const engine::Vector3 at = Enemy().transform().Position();
    world.StepSeconds(1.0);
    EXPECT_EQ(Enemy().transform().Position(), at);
    EXPECT_FALSE(first.animator->Enabled());
}

TEST_F(EnemyTest, OutlineFollowsHighlightWhileAlive) {
    LoadEnemies();
    Enemy().Highlight();
    EXPECT_TRUE(Enemy().IsHighlight());
    EXPECT_TRUE(first.outline->Enabled());
    // The flag and the outline are separate state; this setter changes the flag alone, while
    // Highlight and UnHighlight change both.
    Enemy().SetIsHighlight(false);
    EXPECT_TRUE(first.outline->Enabled()) << "writing the flag leaves the outline";
    // The flag is already false here, so UnHighlight has to switch the outline off without first
    // checking the flag.
    Enemy().UnHighlight();
    EXPECT_FALSE(first.outline->Enabled());

    Enemy().Highlight();
    Enemy().SetAlive(false);
    EXPECT_FALSE(first.outline->Enabled()) << "death takes the outline off";
    // A dead enemy refuses the highlight: neither the flag nor the outline comes back, and
    // UnHighlight afterwards leaves the flag false.
    Enemy().Highlight();
    EXPECT_FALSE(Enemy().IsHighlight());
    EXPECT_FALSE(first.outline->Enabled());
    Enemy().UnHighlight();
    EXPECT_FALSE(Enemy().IsHighlight());
}

}  // namespace
