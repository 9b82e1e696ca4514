// The object pool the coin labels come from.

#include <gtest/gtest.h>

#include "game/PoolObj.h"
#include "game/UI/BonusItem.h"
#include "tests/game/support/GameWorld.h"

namespace {

TEST(PoolObj, WithoutATemplateItHandsOutNothingAndSaysSo) {
    GameTest::GameWorld world;
    PoolObj<UI::BonusItem> pool;
    pool.InitObj(nullptr);
    EXPECT_EQ(pool.GetObj(), nullptr);
    EXPECT_TRUE(pool.InUse().empty());
    EXPECT_TRUE(world.Log().Contains("template is missing"));
}

}  // namespace
