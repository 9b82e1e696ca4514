// Coin popups and their pool: coins count at the kill, labels rise at the hit's screen point and
// go back to the pool, first returned first reused.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/Levels/LevelManager.h"
#include "game/PoolObj.h"
#include "game/UI/AddBonus.h"
#include "game/UI/BonusItem.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"

namespace {

using engine::Ref;
using engine::Vector3;

// The handles are filled while the level is built and are empty before that. A Ref tests false
// once its object is destroyed, which the tests below rely on.
struct CoinScene {
    Ref<Levels::LevelManager> manager;
    Ref<engine::Camera> camera;
    Ref<UI::BonusItem> labelTemplate;
    Ref<UI::AddBonus> bonus;
};

class CoinBonus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            scene.manager = &GameTest::AddLevelManager();
            engine::Canvas& canvas = GameTest::AddHudCanvas();
            scene.camera = &GameTest::AddCamera();
            // The label rises 120 units in 0.8 seconds; the waits and heights in the tests are
            // derived from these two numbers. Camera and template are made first because the bonus
            // takes both.
            scene.labelTemplate = &GameTest::AddBonusTemplate(canvas.transform(), 120.0f, 0.8f);
            scene.bonus = &GameTest::AddAddBonus(*scene.camera, *scene.labelTemplate);
        }));
        world.Step(1);
    }

    // Returns a reference, so each call sees the pool as it is at that moment.
    const PoolObj<UI::BonusItem>& Pool() const { return scene.bonus->PoolBonus(); }
    // An index past the end throws instead of reading stray memory. The result is null if the
    // label has been destroyed.
    UI::BonusItem* InUse(std::size_t i) const { return Pool().InUse().at(i).Get(); }

    GameTest::GameWorld world;
    CoinScene scene;
};

TEST_F(CoinBonus, CoinsCountAtTheKillAndTheLabelRisesFromTheHitsScreenPoint) {
    const Vector3 hit{1.0f, 2.0f, 10.0f};
    // Taken before the label is drawn, as the position from which the rise is measured.
    const Vector3 screen = scene.camera->WorldToScreenPoint(hit);

    scene.bonus->DrawBonus(hit, 30);

    EXPECT_EQ(scene.manager->CoinPower(), 30) << "coins are added when the label is asked for";
    ASSERT_EQ(Pool().InUse().size(), 1u);
    UI::BonusItem* item = InUse(0);
    EXPECT_NE(item, scene.labelTemplate.Get()) << "the template itself is never handed out";
    EXPECT_FALSE(scene.labelTemplate->gameObject().ActiveSelf());
    EXPECT_TRUE(item->gameObject().ActiveInHierarchy());
    // A clone needs the template's parent to be drawn on the same canvas.
    EXPECT_EQ(item->transform().Parent(), scene.labelTemplate->transform().Parent());
    EXPECT_EQ(item->_text->GetText(), "+30");
    EXPECT_NEAR(item->transform().Position().x, screen.x, 1e-2f);
    EXPECT_NEAR(item->transform().Position().y, screen.y, 1e-2f);

    // Half of the 0.8 seconds. An even rise would be at 60, and the bounds of 30 and 90 leave room
    // for easing and frame steps.
    world.StepSeconds(0.4);
    const float halfway = item->transform().Position().y;
    EXPECT_GT(halfway, screen.y + 30.0f);
    EXPECT_LT(halfway, screen.y + 90.0f);
    EXPECT_TRUE(item->gameObject().ActiveSelf());

    // 0.9 seconds in total, just past the end of the rise.
    world.StepSeconds(0.5);
    EXPECT_NEAR(item->transform().Position().y, screen.y + 120.0f, 1e-2f);
    EXPECT_NEAR(item->transform().Position().x, screen.x, 1e-2f) << "the rise is straight up";
    EXPECT_FALSE(item->gameObject().ActiveSelf()) << "a finished label is hidden";
    EXPECT_TRUE(Pool().InUse().empty());
    ASSERT_EQ(Pool().Reserve().size(), 1u);
    EXPECT_EQ(Pool().Reserve()[0].Get(), item);
    // A handler left behind would run again when the label is reused, and one finish would then
    // return it more than once.
    EXPECT_EQ(item->OnCompleteMove.Count(), 0) << "the return handler removes itself";
    EXPECT_EQ(scene.manager->CoinPower(), 30);
}

TEST_F(CoinBonus, ZeroCoinsStillShowAPlusZeroLabel) {
    scene.bonus->DrawBonus({0, 0, 5}, 0);
    EXPECT_EQ(scene.manager->CoinPower(), 0);
    ASSERT_EQ(Pool().InUse().size(), 1u);
    EXPECT_EQ(InUse(0)->_text->GetText(), "+0");
}

TEST_F(CoinBonus, TwoLabelsUpAtOnceMakeTwoClonesThatAreReusedInTheOrderReturned) {
    scene.bonus->DrawBonus({0, 0, 10}, 30);
    world.StepSeconds(0.3);  // the first label finishes earlier, so it is returned first
    scene.bonus->DrawBonus({0, 0, 10}, 10);
    ASSERT_EQ(Pool().InUse().size(), 2u);
    UI::BonusItem* first = InUse(0);
    UI::BonusItem* second = InUse(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(scene.manager->CoinPower(), 40);

    // The first label has now had 1.5 seconds and the second 1.2, so both are past their 0.8 and
    // back in the reserve.
    world.StepSeconds(1.2);
    ASSERT_EQ(Pool().Reserve().size(), 2u);
    EXPECT_EQ(Pool().Reserve()[0].Get(), first);
    EXPECT_EQ(Pool().Reserve()[1].Get(), second);

    // Two more kills in one frame: no new clone, the labels come back first returned first.
    const std::size_t objectsBefore = world.Engine().ObjectCount();
    scene.bonus->DrawBonus({0, 0, 10}, 30);
    scene.bonus->DrawBonus({0, 0, 10}, 30);
    // Two labels wait and two are asked for, so a changed object count would mean that a clone was
    // made needlessly.
    EXPECT_EQ(world.Engine().ObjectCount(), objectsBefore);
    ASSERT_EQ(Pool().InUse().size(), 2u);
    // The reserve held first, then second. Taking from its back would swap these two.
    EXPECT_EQ(InUse(0), first);
    EXPECT_EQ(InUse(1), second);
    EXPECT_EQ(first->_text->GetText(), "+30");
    EXPECT_EQ(second->_text->GetText(), "+30");
    EXPECT_EQ(first->OnCompleteMove.Count(), 1) << "one return handler per use";
}

TEST_F(CoinBonus, ASecondAddBonusDestroysItselfAndTheFirstStays) {
    Ref<UI::AddBonus> second;
    {
        engine::BuildScope scope;
        second = &GameTest::AddAddBonus(*scene.camera, *scene.labelTemplate);
    }
    // The duplicate is gone only after a step, and its Ref then tests false.
    world.Step(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(UI::AddBonus::Instance.Get(), scene.bonus.Get());
}

// Builds its own world because the level builder has to run twice and store the new bonus in the
// captured Ref each time.
TEST(CoinBonusScene, AReloadedSceneTakesOverTheInstance) {
    GameTest::GameWorld world;
    Ref<UI::AddBonus> bonus;
    ASSERT_TRUE(world.LoadLevel([&bonus] {
        GameTest::AddLevelManager();
        engine::Canvas& canvas = GameTest::AddHudCanvas();
        engine::Camera& camera = GameTest::AddCamera();
        bonus = &GameTest::AddAddBonus(camera, GameTest::AddBonusTemplate(canvas.transform()));
    }));
    world.Step(1);
    // Keeps hold of the old component, since the reload overwrites bonus with the new one.
    Ref<UI::AddBonus> before = bonus;
    ASSERT_TRUE(world.Load());
    world.Step(1);
    EXPECT_FALSE(before);
    ASSERT_TRUE(bonus);
    EXPECT_EQ(UI::AddBonus::Instance.Get(), bonus.Get());
}

TEST_F(CoinBonus, WithoutACameraTheCoinsCountButNoLabelShows) {
    scene.bonus->_camera = nullptr;
    scene.bonus->DrawBonus({0, 0, 10}, 30);
    // The coins are added even though the label cannot be placed, so a missing camera costs the
    // player nothing.
    EXPECT_EQ(scene.manager->CoinPower(), 30);
    EXPECT_TRUE(Pool().InUse().empty());
    EXPECT_TRUE(world.Log().Contains("no camera"));
}

TEST_F(CoinBonus, ALabelDestroyedWhileIdleIsNotHandedOutAgain) {
    scene.bonus->DrawBonus({0, 0, 10}, 30);
    UI::BonusItem* first = InUse(0);
    // Longer than the 0.8 second rise, so the label is idle in the reserve when it is destroyed.
    world.StepSeconds(1.0);
    ASSERT_EQ(Pool().Reserve().size(), 1u);
    // The pool is not told about this, so its reserve entry now refers to a dead object.
    engine::Object::Destroy(&first->gameObject());
    world.Step(1);

    scene.bonus->DrawBonus({0, 0, 10}, 10);
    ASSERT_EQ(Pool().InUse().size(), 1u);
    // Stops the test before the text is read if the dead entry was handed out.
    ASSERT_NE(InUse(0), nullptr);
    EXPECT_EQ(InUse(0)->_text->GetText(), "+10");
    // The dead entry must be dropped on the way to a new clone, not left for a later request.
    EXPECT_TRUE(Pool().Reserve().empty());
}

}  // namespace
