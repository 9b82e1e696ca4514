// Hit volumes: the push of the player's bullet, forwarding to the enemy, and setting props off.

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Enemy.h"
#include "game/Target.h"
#include "game/TargetExplode.h"
#include "tests/game/support/CharacterScene.h"
#include "tests/game/support/ContactKit.h"

namespace {

using CharacterTest::Contact;
using CharacterTest::Touch;

// Contact point for hits on the first enemy's head. An offset added to it sets the side the bullet
// comes from.
const engine::Vector3 kHeadHeight{2, 1.675f, 0};

// Two enemies stand in the scene but only the first is ever hit, so a drop of the enemy count from
// 2 to 1 shows that one hit settled exactly one enemy.
class TargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = CharacterTest::Load(world, [this](Levels::Obstacle& obstacle) {
            enemy = GameTest::AddEnemy(obstacle, {0, 0, 0});
            GameTest::AddEnemy(obstacle, {4, 0, 0});
            prop = GameTest::AddProp(&obstacle.transform(), {0, 0, 6});
        });
    }
    // Leaves out the vertical part, which gravity changes once a part is released. The volume must
    // carry a Rigidbody.
    engine::Vector3 HorizontalVelocity(Target& volume) {
        engine::Vector3 v = volume.GetComponent<engine::Rigidbody>()->Velocity();
        v.y = 0;
        return v;
    }

    // Declared first and so destroyed last: the world outlives the handles below that refer to its
    // objects.
    GameTest::GameWorld world;
    CharacterTest::Scene scene;
    GameTest::EnemyParts enemy;
    GameTest::PropParts prop;
};

TEST_F(TargetTest, VolumesStartKinematic) {
    EXPECT_TRUE(enemy.head->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_TRUE(prop.volume->GetComponent<engine::Rigidbody>()->IsKinematic());
}

TEST_F(TargetTest, FirstHitSettlesTheEnemyWithoutKnockingThePart) {
    // The bullet is offset in both x and z, so a push would show on either axis; a velocity of
    // exactly zero rules it out.
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, kHeadHeight + engine::Vector3{-0.3f, 0, -0.3f}));
    EXPECT_FALSE(enemy.enemy->Alive());
    EXPECT_EQ(scene.Generator().GetEnemyCount(), 1);
    EXPECT_EQ(HorizontalVelocity(*enemy.head), engine::Vector3(0, 0, 0)) << "still kinematic when pushed";
}

TEST_F(TargetTest, LaterPlayerBulletKnocksTheReleasedPartAway) {
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, kHeadHeight));
    // Time has to pass between the two hits, because the part is still kinematic during the first
    // and takes no impulse.
    world.Step(1, 0.021);
    // Count and coins are read after the kill, so the comparison below shows whether the second
    // hit scores again.
    const int count = scene.Generator().GetEnemyCount();
    const int coins = scene.Manager().CoinPower();
    const engine::Vector3 head = enemy.head->transform().Position();
    // From bullet to volume is (1, -0.5, 0), flattened to (1, 0, 0), which gives a speed of 40.
    // Had the height been kept when normalizing, x would be about 35.8 and miss the tolerance.
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, head + engine::Vector3{-1, 0.5f, 0}));
    // Impulse 40 on a body of 1 kg, horizontally from the bullet to the volume.
    const engine::Vector3 v = HorizontalVelocity(*enemy.head);
    EXPECT_NEAR(v.x, 40.0f, 0.5f);
    EXPECT_NEAR(v.z, 0.0f, 0.5f);
    EXPECT_EQ(scene.Generator().GetEnemyCount(), count);
    EXPECT_EQ(scene.Manager().CoinPower(), coins);
}

TEST_F(TargetTest, BulletStraightAboveGivesNoPush) {
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, kHeadHeight));
    world.Step(1, 0.021);
    const engine::Vector3 before = HorizontalVelocity(*enemy.head);
    const engine::Vector3 head = enemy.head->transform().Position();
    // The offset has no horizontal part, so there is no direction to push in. The velocity is
    // compared with its earlier value because the part may already be moving.
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, head + engine::Vector3{0, 1, 0}));
    EXPECT_EQ(HorizontalVelocity(*enemy.head), before);
}

TEST_F(TargetTest, EnemysBulletChangesNothingOnAnEnemyButSetsAPropOff) {
    // The last argument, false, makes this a bullet that is not the player's.
    Touch(*enemy.head, Contact(Constants::Tags::BULLET, kHeadHeight, false));
    EXPECT_TRUE(enemy.enemy->Alive());
    EXPECT_EQ(scene.Generator().GetEnemyCount(), 2);
    Touch(*prop.volume, Contact(Constants::Tags::BULLET, prop.volume->transform().Position(), false));
    EXPECT_TRUE(prop.trigger->Enabled());
    EXPECT_TRUE(prop.detonator->ActiveSelf());
}

TEST_F(TargetTest, AnyOtherContactGoesToTheEnemy) {
    Touch(*enemy.spine, Contact(Constants::Tags::EXPLODE, {2, 1.2f, -1}));
    EXPECT_FALSE(enemy.enemy->Alive());
    EXPECT_EQ(scene.Generator().GetEnemyCount(), 1);
    EXPECT_EQ(scene.Manager().CoinPower(), 2);
}

TEST_F(TargetTest, VolumeWithoutBodyOrEnemy) {
    engine::GameObject& bare = engine::GameObject::Create("Bare volume");
    bare.transform().SetPosition(kHeadHeight);
    // This object gets no Rigidbody, so there is nothing to push, and the enemy is assigned by
    // hand. The contact must still reach it.
    auto& volume = bare.AddComponent<Target>();
    volume._Enemy = enemy.enemy;
    world.Step(1);
    Touch(volume, Contact(Constants::Tags::BULLET, kHeadHeight + engine::Vector3{0, 0, -0.2f}));
    EXPECT_FALSE(enemy.enemy->Alive()) << "forwarded without a push";

    auto& orphan = engine::GameObject::Create("Orphan volume").AddComponent<Target>();
    world.Step(1);
    Touch(orphan, Contact("Untagged", {}));
    EXPECT_TRUE(world.Log().Contains("no enemy to hand the contact"));
}

TEST_F(TargetTest, BulletTaggedObjectWithoutBulletIsIgnored) {
    engine::Collider& fake = Contact("Untagged", kHeadHeight);
    // The tag is changed after creation, so the object passes the tag test but has no Bullet
    // component to read.
    fake.gameObject().SetTag(Constants::Tags::BULLET);
    Touch(*enemy.head, fake);
    EXPECT_TRUE(enemy.enemy->Alive());
    EXPECT_TRUE(world.Log().Contains("carries no Bullet"));
}

}  // namespace
