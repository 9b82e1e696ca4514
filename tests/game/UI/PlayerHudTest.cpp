// The HUD pieces that read the player character: the slow-motion indicator and closeParticle.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiFactory.h"
#include "game/Players/Bullet.h"
#include "game/Players/Player.h"
#include "game/UI/TimeToNormal.h"
#include "game/closeParticle.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Ref;
using engine::Vector3;

// With no generated stops and one placed at index 0, the player has a target at its first stop,
// which SetUp asserts.
GameTest::FlowLevelOptions OneObstacleAtTheFirstStop() {
    GameTest::FlowLevelOptions options;
    options.generationStops = {};
    options.placedStops = {0};
    return options;
}

// Handles into the scene, filled while SetUp builds the level and read by the tests afterwards.
struct PlayerHud {
    GameTest::FlowLevel level;
    GameTest::PlayerParts player;
    Ref<UI::TimeToNormal> indicator;
    Ref<engine::Image> fill;
    Ref<closeParticle> closer;
};

class PlayerHudTest : public ::testing::Test {
protected:
    // The level is built before the player because AddPlayer takes it as its argument. The near
    // target is asserted here since the tests dereference NearTarget() without a check of their
    // own.
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            GameTest::AddEventSystem();
            s.level = GameTest::BuildFlowLevel(OneObstacleAtTheFirstStop());
            s.player = GameTest::AddPlayer(s.level);
            engine::Canvas& canvas = GameTest::AddHudCanvas();
            engine::BuildScope scope;
            engine::Image& image = engine::UiFactory::CreateImage(canvas.transform(), "TimeToNormal",
                                                                  engine::RectLayout::Centered({300, 30}));
            image.SetType(engine::Image::Type::Filled);
            auto& indicator = image.gameObject().AddComponent<UI::TimeToNormal>();
            indicator._image = &image;
            s.indicator = &indicator;
            s.fill = &image;
            s.closer = &engine::GameObject::Create("Intro particles").AddComponent<closeParticle>();
        }));
        world.Step(2);
        ASSERT_TRUE(s.player.player);
        ASSERT_NE(s.player.player->NearTarget(), nullptr) << "the first stop holds the enemies";
    }

    // Declared before s, so the handles in s are destroyed ahead of the world they point into.
    GameTest::GameWorld world;
    PlayerHud s;
};

// With d the bullet's distance to the target, p the player's and t the threshold, the expected
// fill is (d - t) / (p - t), capped at 1. For p = 6 and t = 2, a bullet at 4 gives 0.5 and one at
// 9 still gives 1. At t or nearer the indicator is switched off.
TEST_F(PlayerHudTest, TheIndicatorDrainsAsTheBulletClosesInAndHidesAtTheThreshold) {
    Players::Player& player = *s.player.player;
    Players::Bullet& bullet = *s.player.bullet;
    const Vector3 target = player.NearTarget()->Position();
    const float p = player.DistToTarget();
    const float t = s.level.levelConst->DistToTarget();
    // Keeps p - t well away from zero, so the fill is defined and the rows below stay distinct.
    ASSERT_GT(p, t + 1.0f);
    // A unit vector from the target towards the player: target + away * d lies exactly d from the
    // target.
    const Vector3 away = (player.transform().Position() - target).Normalized();

    // One bullet position and what it should give. The fill is compared just for rows with shown
    // set, so the 0.0f of the hidden rows is not checked.
    struct Case {
        const char* what;
        float bulletDistance;
        bool shown;
        float fill;
    };
    const Case cases[] = {
        {"at the player's distance: full", p, true, 1.0f},
        {"beyond it: still full", p + 3.0f, true, 1.0f},
        {"halfway to the threshold", (p + t) / 2.0f, true, 0.5f},
        {"just outside the threshold", t + 0.01f * (p - t), true, 0.01f},
        {"at the threshold: hidden", t, false, 0.0f},
        {"within it: hidden", t / 2.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a visible indicator. Without this the last row would pass merely
        // because the row before it had already hidden the object.
        s.indicator->gameObject().SetActive(true);
        // Starting from full means that the partial values must have been written during this
        // row's step. The two full rows show that nothing lowers it.
        s.fill->SetFillAmount(1.0f);
        bullet.transform().SetPosition(target + away * c.bulletDistance);
        world.Step(1);
        EXPECT_EQ(s.indicator->gameObject().ActiveSelf(), c.shown);
        if (c.shown) {
            // The tolerance is a tenth of the smallest expected fill, 0.01, so that row cannot
            // pass with an empty image.
            EXPECT_NEAR(s.fill->FillAmount(), c.fill, 1e-3f);
        }
    }
}

// The object is off while the bullet is put right on the target, at distance 0, so the first
// update after switching it on already finds the bullet near. The fill of 1 acts as a marker: if
// it is unchanged, the indicator hid without writing a fill first.
TEST_F(PlayerHudTest, TheIndicatorHidesOnItsFirstFrameWhenTheBulletIsAlreadyNear) {
    Players::Player& player = *s.player.player;
    s.indicator->gameObject().SetActive(false);
    s.player.bullet->transform().SetPosition(player.NearTarget()->Position());
    s.fill->SetFillAmount(1.0f);
    s.indicator->gameObject().SetActive(true);
    world.Step(1);
    EXPECT_FALSE(s.indicator->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(s.fill->FillAmount(), 1.0f) << "never drawn partly empty";
}

TEST_F(PlayerHudTest, CloseParticleHidesItsObjectAtTheFirstShotOnly) {
    Players::Player& player = *s.player.player;
    engine::GameObject& intro = s.closer->gameObject();
    // Taken after SetUp has run its frames, so it already includes the subscription made by
    // closeParticle.
    const int subscribers = player.Shoot.Count();

    intro.SetActive(false);  // switched off and on again before the shot: still subscribed once
    intro.SetActive(true);
    EXPECT_EQ(player.Shoot.Count(), subscribers);

    // Raises the event directly, without a real shot. The handler unsubscribes during this very
    // call, so Shoot has to cope with a removal while it is being invoked.
    player.Shoot.Invoke();
    EXPECT_FALSE(intro.ActiveSelf());
    EXPECT_EQ(player.Shoot.Count(), subscribers - 1) << "Close removed its own subscription";

    // Switching the object on again must not subscribe it anew, or the second Invoke would hide it
    // once more.
    intro.SetActive(true);
    player.Shoot.Invoke();
    EXPECT_TRUE(intro.ActiveSelf()) << "a later shot leaves it alone";
}

}  // namespace
