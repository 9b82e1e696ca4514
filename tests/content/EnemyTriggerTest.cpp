// The enemy's own trigger in the shipped level: it hears the player's bullet that grazes the
// chest without touching a hit volume, and settles that as a body hit on the part nearest to it.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

TEST(ShippedEnemy, ItsOwnTriggerSettlesABulletThatGrazesTheChest) {
    ContentWorld w(1);
    ASSERT_TRUE(w.Load());
    w.Frames(5);
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    ASSERT_NE(generator, nullptr);
    Players::Enemy* enemy = nullptr;
    for (const auto& stop : *generator->WayNow()) {
        if (stop && stop->Obstacle() && !stop->Obstacle()->Enemies().empty()) {
            enemy = stop->Obstacle()->Enemies().front().Get();
            break;
        }
    }
    ASSERT_NE(enemy, nullptr);
    const int before = generator->GetEnemyCount();

    // 0.3 in front of the chest: outside the torso's hit volume (0.14 deep, and the bullet 0.1
    // round), inside the enemy's own trigger (0.24 round). Flying across, from its left.
    const engine::Transform& e = enemy->transform();
    const engine::Vector3 from =
        e.Position() + engine::Vector3::Up() * 1.25f + e.Forward() * 0.3f - e.Right() * 3.0f;
    Players::Bullet* bullet = generator->_bulletPref.Get();
    ASSERT_NE(bullet, nullptr);
    engine::GameObject& shot =
        engine::Object::Instantiate(bullet->gameObject(), from, engine::Quaternion::LookRotation(e.Right()));
    shot.SetActive(true);
    w.Frames(20);

    EXPECT_FALSE(enemy->Alive());
    EXPECT_EQ(generator->GetEnemyCount(), before - 1);
    const auto kills = w.World().Trace("kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["by"], "body");
}

}  // namespace
}  // namespace ContentTest
