// Exploding props: the explosion itself, chains, what the blast does to enemies, and highlight.

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Enemy.h"
#include "game/TargetExplode.h"
#include "tests/game/support/CharacterScene.h"
#include "tests/game/support/ContactKit.h"

namespace {

using CharacterTest::Contact;
using CharacterTest::kSlowly;
using CharacterTest::Touch;

// Sets off exploding props by a simulated contact at their own position and follows the results:
// the slow-down of game time, the chain to a neighbour, the enemies hit, and the highlight passed
// to an obstacle's enemies. CharacterTest::Load builds a scene around an obstacle, and its
// callback adds the props and enemies. Time scale and fixed step are global engine state that a
// blast changes, so the tests compare them with the normal 1 and 0.02.
void SetOff(GameTest::PropParts& prop) {
    Touch(*prop.volume, Contact("Untagged", prop.volume->transform().Position()));
}

TEST(ExplodingObjectTest, ExplodesOnceThenSwitchesOffAndRestoresTime) {
    struct Case {
        float timeToUnActive;
        const char* what;
    };
    // With 2.0 the prop outlives the one-second slow-down; with 0.5 it switches off in the middle
    // and has to restore time itself.
    for (const Case c :
         {Case{2.0f, "after the slow-down ended"}, Case{0.5f, "cutting the slow-down short"}}) {
        SCOPED_TRACE(c.what);
        GameTest::GameWorld world;
        GameTest::PropParts prop;
        CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
            GameTest::PropOptions options;
            options.timeToUnActive = c.timeToUnActive;
            prop = GameTest::AddProp(&obstacle.transform(), {0, 0, 6}, options);
        });
        ASSERT_FALSE(prop.trigger->Enabled());
        SetOff(prop);
        EXPECT_TRUE(prop.trigger->Enabled());
        EXPECT_TRUE(prop.detonator->ActiveSelf());
        EXPECT_FALSE(prop.mesh->Enabled());
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), kSlowly);
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f * kSlowly);
        SetOff(prop);
        // A second slow-down would multiply the step by kSlowly again, as the neighbour test below
        // shows.
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f * kSlowly)
            << "a second contact changes nothing";

        // Game time runs at kSlowly for the first second of the slow-down.
        world.StepSeconds((c.timeToUnActive < 1.0f ? c.timeToUnActive : 1.0f) / kSlowly + 0.1);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
        // About one game second has passed in the 2.0 case, so that prop is still active; the 0.5
        // case has already switched off.
        EXPECT_EQ(prop.prop->gameObject().ActiveSelf(), c.timeToUnActive >= 1.0f);
        // Time runs at normal speed again, so this is enough to pass the 2.0 limit as well.
        world.StepSeconds(c.timeToUnActive);
        EXPECT_FALSE(prop.prop->gameObject().ActiveSelf());
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    }
}

TEST(ExplodingObjectTest, BlastSetsOffANeighbourOnALaterStep) {
    GameTest::GameWorld world;
    GameTest::PropParts a, b;
    CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
        a = GameTest::AddProp(&obstacle.transform(), {0, 0, 6});
        b = GameTest::AddProp(&obstacle.transform(), {2, 0, 6});
    });
    SetOff(a);
    // The blast does not reach the neighbour within the contact call; the chain needs a later
    // step.
    EXPECT_FALSE(b.trigger->Enabled());
    ASSERT_TRUE(world.StepUntil([&] { return b.trigger->Enabled(); }, 0.5));
    EXPECT_TRUE(b.detonator->ActiveSelf());
    // The second prop scales the step that the first had already scaled, which gives kSlowly
    // twice.
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f * kSlowly * kSlowly)
        << "each starts its own slow-down";
}

TEST(ExplodingObjectTest, BlastKillsThrowsAndPaysEnemiesOnce) {
    GameTest::GameWorld world;
    GameTest::PropParts a, b;
    GameTest::EnemyParts enemy;
    CharacterTest::Scene scene = CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
        enemy = GameTest::AddEnemy(obstacle, {0, 0, 0});
        // Stands far outside the blast, so the enemy count should go from 2 to 1 and not to 0.
        GameTest::AddEnemy(obstacle, {20, 0, 0});
        a = GameTest::AddProp(&obstacle.transform(), {-2, 0, 0});
        b = GameTest::AddProp(&obstacle.transform(), {0.5f, 0, 2});
    });
    SetOff(a);
    ASSERT_TRUE(world.StepUntil([&] { return !enemy.enemy->Alive(); }, 0.5));
    EXPECT_EQ(scene.Generator().GetEnemyCount(), 1);
    EXPECT_EQ(scene.Manager().CoinPower(), 2);
    ASSERT_TRUE(world.StepUntil([&] { return b.trigger->Enabled(); }, 0.5))
        << "the chain reaches the second prop";
    // Leaves time for the second blast to act on the enemy that is already dead.
    world.StepSeconds(0.5);
    EXPECT_EQ(scene.Generator().GetEnemyCount(), 1) << "the second blast changes nothing more";
    EXPECT_EQ(scene.Manager().CoinPower(), 2);
    // The first prop is at x = -2 and the enemy at 0, so away from it means positive x.
    EXPECT_GT(enemy.rigidbody->Velocity().x, 0.02f) << "thrown away from the first prop";
    ASSERT_EQ(world.Trace("kill").size(), 1u);
    EXPECT_EQ(world.Trace("kill")[0]["by"], "explosion");
}

// Counts the highlight requests it receives.
class SpyEnemy : public Players::Enemy {
public:
    void Highlight() override {
        // Counted before the base class decides, so a request that a dead enemy ignores is still
        // seen.
        ++highlights;
        Enemy::Highlight();
    }
    void UnHighlight() override {
        ++unhighlights;
        Enemy::UnHighlight();
    }
    int highlights = 0;
    int unhighlights = 0;
};

TEST(ExplodingObjectTest, HighlightPassesToTheObstaclesEnemiesNotYetLit) {
    GameTest::GameWorld world;
    std::vector<SpyEnemy*> spies;
    GameTest::PropParts prop, loose;
    CharacterTest::Load(world, [&](Levels::Obstacle& obstacle) {
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& go =
                engine::GameObject::Create("Spy " + std::to_string(i), &obstacle.transform());
            spies.push_back(&go.AddComponent<SpyEnemy>());
            obstacle._enemies.emplace_back(spies.back());
        }
        // Inside a child of the obstacle: the nearest obstacle up the hierarchy counts.
        engine::GameObject& shelf = engine::GameObject::Create("Shelf", &obstacle.transform());
        prop = GameTest::AddProp(&shelf.transform(), {0, 0, 6});
        // With no parent it has no obstacle above it and so no enemies to pass the highlight to.
        loose = GameTest::AddProp(nullptr, {50, 0, 0});
    });
    spies[1]->Highlight();
    // Dying calls UnHighlight once, which is the single count expected for this enemy further
    // down.
    spies[2]->SetAlive(false);
    // Clears the highlight counts of the setup; the unhighlight counts are kept on purpose.
    for (SpyEnemy* s : spies) s->highlights = 0;

    prop.prop->Highlight();
    EXPECT_TRUE(prop.prop->IsHighlight());
    EXPECT_EQ(spies[0]->highlights, 1);
    EXPECT_EQ(spies[1]->highlights, 0) << "already lit";
    // The dead enemy is not lit, so it is still asked, but its base class leaves it unlit.
    EXPECT_EQ(spies[2]->highlights, 1);
    EXPECT_FALSE(spies[2]->IsHighlight()) << "a dead enemy stays unlit";

    // Passed on to the lit enemies, so the dead one gets no second request.
    prop.prop->UnHighlight();
    EXPECT_FALSE(prop.prop->IsHighlight());
    EXPECT_EQ(spies[0]->unhighlights, 1);
    EXPECT_EQ(spies[1]->unhighlights, 1);
    EXPECT_EQ(spies[2]->unhighlights, 1) << "once at its death only";

    // The members were gathered once: a later death does not drop one.
    spies[0]->SetAlive(false);
    spies[0]->highlights = 0;
    prop.prop->Highlight();
    EXPECT_EQ(spies[0]->highlights, 1);

    loose.prop->Highlight();
    EXPECT_TRUE(loose.prop->IsHighlight()) << "outside an obstacle only the flag is set";
}

}  // namespace
