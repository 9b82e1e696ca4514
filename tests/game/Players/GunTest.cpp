// The gun: a shot places the bullet at the muzzle facing the aim, wires the shooter's callbacks
// and releases the bullet after _timeToFire plus 0.3 game seconds, flashing in between.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Players/Bullet.h"
#include "game/Players/Gun.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using engine::Vector3;

// The shooter's side of a shot, counting its callbacks.
struct Shooter : engine::Component {
    int fired = 0;
    int shot = 0;
    int near = 0;
    void Fired() { ++fired; }
    void Shot() { ++shot; }
    void Near() { ++near; }
};

// The world is the first member, so it exists before the constructor body builds into it and is
// destroyed after the pointers. Those are plain pointers that own nothing and are only good while
// the scene lives.
struct GunScene {
    GameTest::GameWorld world;
    Players::Bullet* bullet = nullptr;
    Players::Gun* gun = nullptr;
    Shooter* shooter = nullptr;
    engine::Transform* aim = nullptr;

    explicit GunScene(float timeToFire) {
        // The scope lasts to the end of the constructor, so bullet, gun, shooter and aim are all
        // in place before it closes.
        engine::BuildScope scope;
        GameTest::AddLevelManager();
        bullet = &GameTest::AddVisibleBullet("Bullet", false);
        gun = &GameTest::AddGun("Gun", bullet, timeToFire);
        shooter = &engine::GameObject::Create("Shooter").AddComponent<Shooter>();
        engine::GameObject& target = engine::GameObject::Create("Aim");
        target.transform().SetPosition({0, 0, 30});
        aim = &target.transform();
    }
    void Fire() {
        gun->Fire(engine::Bind(shooter, &Shooter::Fired), engine::Bind(shooter, &Shooter::Shot),
                  engine::Bind(shooter, &Shooter::Near), aim);
    }
    // The tests read a release from the bullet's object turning active, so the bullet has to start
    // inactive.
    bool Released() const { return bullet->gameObject().ActiveSelf(); }
};

TEST(Gun, ReleasesAfterTimeToFirePlusThreeTenthsWithTheFlashBetween) {
    GunScene scene(0.5f);
    // A frame of zero length runs the scene once without using up game time, so the delays below
    // count from the shot alone.
    scene.world.Step(1, 0.0);
    scene.Fire();
    // With 0.5 s to fire, the flash is due at 0.5 s and the release at 0.8 s. The samples at 0.46,
    // 0.54, 0.78 and 0.86 s lie on both sides of each moment.
    scene.world.Step(23, 0.02);  // 0.46 s
    EXPECT_FALSE(scene.gun->_fire->IsPlaying());
    scene.world.Step(4, 0.02);  // 0.54 s
    EXPECT_TRUE(scene.gun->_fire->IsPlaying());
    EXPECT_FALSE(scene.Released());
    scene.world.Step(12, 0.02);  // 0.78 s
    EXPECT_FALSE(scene.Released());
    // The fired callback belongs to the release, not to the call: it is still at 0 just before 0.8
    // s and at 1 just after.
    EXPECT_EQ(scene.shooter->fired, 0);
    scene.world.Step(4, 0.02);  // 0.86 s
    EXPECT_TRUE(scene.Released());
    EXPECT_EQ(scene.shooter->fired, 1);
}

TEST(Gun, AZeroDelayFlashesOnTheNextFrameNeverInsideTheCall) {
    GunScene scene(0.0f);
    scene.world.Step(1, 0.0);
    scene.Fire();
    // No frame has run since the call, so a flash seen here would have been started inside Fire
    // itself.
    EXPECT_FALSE(scene.gun->_fire->IsPlaying());
    scene.world.Step(1, 0.02);
    EXPECT_TRUE(scene.gun->_fire->IsPlaying());
    // Together with the frame above this makes 0.28 s, just short of the 0.3 s wait. The next 0.06
    // s bring it to 0.34 s.
    scene.world.StepSeconds(0.26, 0.02);
    EXPECT_FALSE(scene.Released());
    scene.world.StepSeconds(0.06, 0.02);
    EXPECT_TRUE(scene.Released());
}

TEST(Gun, TheBulletStartsAtTheMuzzleOfTheCallFacingTheAim) {
    GunScene scene(0.2f);
    scene.gun->transform().SetPosition({1, 2, 3});
    scene.world.Step(1, 0.0);
    // The muzzle is noted before the gun is moved. A bullet placed at release time would start
    // near x = -50 and fail the line check at the end.
    const Vector3 muzzle = scene.gun->_firePoint->Position();
    scene.Fire();
    scene.gun->transform().SetPosition({-50, 0, 0});  // the gun moves during the delays
    // The release comes after 0.2 + 0.3 = 0.5 s, which leaves about 0.1 s of flight. Without some
    // flight the offset from the muzzle would have no direction to compare.
    scene.world.StepSeconds(0.6, 0.01);
    ASSERT_TRUE(scene.Released());
    const Vector3 forward = scene.bullet->transform().Forward();
    const Vector3 toAim = (scene.aim->Position() - muzzle).Normalized();
    // Both vectors have length 1, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(Vector3::Dot(forward, toAim), 1.0f, 1e-4f);
    // It has flown a few frames from the muzzle along that line.
    const Vector3 flown = scene.bullet->transform().Position() - muzzle;
    EXPECT_NEAR(Vector3::Dot(flown.Normalized(), toAim), 1.0f, 1e-3f);
}

TEST(Gun, EmptyActionsStillReleaseAFlyingBullet) {
    GunScene scene(0.0f);
    scene.world.Step(1, 0.0);
    scene.gun->Fire({}, {}, {}, scene.aim);
    scene.world.StepSeconds(0.4, 0.02);
    ASSERT_TRUE(scene.Released());
    // The aim is at z = 30, so a z beyond the muzzle's shows that the bullet is flying and not
    // just active.
    EXPECT_GT(scene.bullet->transform().Position().z, scene.gun->_firePoint->Position().z);
    // An empty action is not subscribed at all, so the count stays at 0.
    EXPECT_EQ(scene.bullet->OnBulletShot.Count(), 0);
}

TEST(Gun, ASecondShotReusesTheBulletAndAddsItsCallbacks) {
    // With a delay of 1 s and no frame after the shots, everything checked here is done by Fire
    // itself, before any release.
    GunScene scene(1.0f);
    scene.world.Step(1, 0.0);
    scene.Fire();
    // The bullet is moved away by hand so that the second shot has to bring it back to the muzzle.
    scene.bullet->transform().SetPosition({9, 9, 9});
    scene.Fire();
    EXPECT_EQ(scene.gun->Bullet(), scene.bullet);
    EXPECT_EQ(scene.bullet->transform().Position(), scene.gun->_firePoint->Position());
    // Each shot adds a subscription and takes none off, so two shots leave two on both events.
    EXPECT_EQ(scene.bullet->OnBulletShot.Count(), 2);
    EXPECT_EQ(scene.bullet->OnBulletNearTarget.Count(), 2);
}

TEST(Gun, RemovingTheNearTargetCallbackTwiceChangesNothingTheSecondTime) {
    GunScene scene(1.0f);
    scene.world.Step(1, 0.0);
    scene.Fire();
    scene.Fire();  // the older subscription stays; only the remembered one can be taken off
    // Of the two subscriptions this takes off the one from the second shot, leaving 1. The next
    // call finds nothing remembered and leaves that 1 alone.
    scene.gun->RemoveOnBulletNearTarget();
    EXPECT_EQ(scene.bullet->OnBulletNearTarget.Count(), 1);
    scene.gun->RemoveOnBulletNearTarget();
    EXPECT_EQ(scene.bullet->OnBulletNearTarget.Count(), 1);
}

TEST(Gun, AnInactiveGunAtFlashTimeNeverReleases) {
    GunScene scene(0.2f);
    scene.world.Step(1, 0.0);
    scene.Fire();
    scene.gun->gameObject().SetActive(false);  // the enemy died while aiming
    // A release would be due after 0.5 s, so a full second shows that it is dropped and not merely
    // late.
    scene.world.StepSeconds(1.0, 0.02);
    EXPECT_FALSE(scene.Released());
    EXPECT_EQ(scene.shooter->fired, 0);
    EXPECT_EQ(scene.bullet->OnBulletShot.Count(), 1);  // the subscription stays on the bullet
}

TEST(Gun, WithoutABulletItClonesTheLevelsTemplateOnce) {
    GameTest::GameWorld world;
    GameTest::FlowLevel level;
    Players::Gun* gun = nullptr;
    world.LoadLevel([&] {
        level = GameTest::BuildFlowLevel();
        // The template is set on the generator before the gun is built without a bullet of its
        // own.
        level.generator->_bulletPref = &GameTest::AddBulletTemplate("Bullet template", false);
        gun = &GameTest::AddGun("Enemy gun", nullptr, 0.0f);
    });
    world.Step(1);
    Players::Bullet* bullet = gun->Bullet();
    ASSERT_NE(bullet, nullptr);
    // A pointer other than the template's shows a clone, and the same pointer from the later call
    // shows that no second one is made.
    EXPECT_NE(bullet, level.generator->_bulletPref.Get());
    EXPECT_FALSE(bullet->gameObject().ActiveSelf());  // it rests until its first release
    EXPECT_EQ(gun->Bullet(), bullet);
}

TEST(Gun, TracesTheShotAndItsRelease) {
    GunScene scene(0.0f);
    scene.world.Step(1, 0.0);
    scene.Fire();
    scene.world.StepSeconds(0.4, 0.02);
    const auto lines = scene.world.Trace("shot");
    // The size is asserted first because the lines below index into the list. The order matters
    // too: the shot is traced before its release.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "fired");
    EXPECT_EQ(lines[1]["event"], "released");
}

}  // namespace
