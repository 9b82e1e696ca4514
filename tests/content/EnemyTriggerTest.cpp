// The enemy's own trigger in the shipped level: it hears the player's bullet that grazes the
// chest without touching a hit volume, and settles that as a body hit on the part nearest to it.
// Its ragdoll then falls, comes to rest and sleeps.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

Players::Enemy* FirstEnemy(Levels::LevelGenerator& generator) {
    for (const auto& stop : *generator.WayNow()) {
        if (stop && stop->Obstacle() && !stop->Obstacle()->Enemies().empty()) {
            return stop->Obstacle()->Enemies().front().Get();
        }
    }
    return nullptr;
}

/// A player's bullet 0.3 in front of the chest: outside the torso's hit volume (0.14 deep, and
/// the bullet 0.1 round), inside the enemy's own trigger (0.24 round). Flying across, from its
/// left.
void GrazeTheChest(Levels::LevelGenerator& generator, const Players::Enemy& enemy) {
    const engine::Transform& e = enemy.transform();
    const engine::Vector3 from =
        e.Position() + engine::Vector3::Up() * 1.25f + e.Forward() * 0.3f - e.Right() * 3.0f;
    Players::Bullet* bullet = generator._bulletPref.Get();
    ASSERT_NE(bullet, nullptr);
    engine::GameObject& shot =
        engine::Object::Instantiate(bullet->gameObject(), from, engine::Quaternion::LookRotation(e.Right()));
    shot.SetActive(true);
}

TEST(ShippedEnemy, ItsOwnTriggerSettlesABulletThatGrazesTheChest) {
    ContentWorld w(1);
    ASSERT_TRUE(w.Load());
    w.Frames(5);
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    ASSERT_NE(generator, nullptr);
    Players::Enemy* enemy = FirstEnemy(*generator);
    ASSERT_NE(enemy, nullptr);
    const int before = generator->GetEnemyCount();

    GrazeTheChest(*generator, *enemy);
    w.Frames(20);

    EXPECT_FALSE(enemy->Alive());
    EXPECT_EQ(generator->GetEnemyCount(), before - 1);
    const auto kills = w.World().Trace("kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["by"], "body");
}

TEST(ShippedEnemy, ItsRagdollComesToRestAndSleeps) {
    ContentWorld w(1);
    ASSERT_TRUE(w.Load());
    w.Frames(5);
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    ASSERT_NE(generator, nullptr);
    Players::Enemy* enemy = FirstEnemy(*generator);
    ASSERT_NE(enemy, nullptr);

    GrazeTheChest(*generator, *enemy);
    w.Frames(20);
    ASSERT_FALSE(enemy->Alive());
    // A few seconds of game time to fall and settle (the kill may slow time down).
    const double settleBy = engine::Time::Now() + 6.0;
    for (int frame = 0; frame < 3000 && engine::Time::Now() < settleBy; ++frame) w.Frames(1);
    ASSERT_GE(engine::Time::Now(), settleBy);

    // The main body and the three parts of the ragdoll.
    int bodies = 0;
    for (engine::Rigidbody* body : enemy->gameObject().GetComponentsInChildren<engine::Rigidbody>()) {
        ++bodies;
        EXPECT_FALSE(body->IsKinematic()) << body->Name();
        EXPECT_TRUE(body->IsSleeping())
            << body->Name() << " is still moving at " << body->Velocity().Magnitude() << " m/s, "
            << body->AngularVelocity().Magnitude() << " rad/s";
    }
    EXPECT_EQ(bodies, 4);
}

}  // namespace
}  // namespace ContentTest
