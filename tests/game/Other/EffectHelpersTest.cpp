// The particle group and the delayed re-activation helper.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/Levels/LevelManager.h"
#include "game/Other/ActiveAfterEnable.h"
#include "game/Other/ParticleArray.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"

namespace {

using engine::ParticleSystem;
using engine::Ref;

// ---- ParticleArray ----

class ParticleGroup : public ::testing::Test {
protected:
    // Four effects are built but only the first three enter the group's list. The fourth stays
    // outside on purpose: it is the element to insert in the index tests and the control that must
    // stay silent in the play test.
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            for (int i = 0; i < 4; ++i)
                effects.emplace_back(&GameTest::AddBurstEffect("Effect " + std::to_string(i)));
            auto& a = engine::GameObject::Create("Group").AddComponent<Other::ParticleArray>();
            for (int i = 0; i < 3; ++i) a._list.push_back(effects[std::size_t(i)]);
            group = &a;
        }));
        world.Step(1);
    }
    ParticleSystem* Effect(int i) const { return effects[std::size_t(i)].Get(); }

    GameTest::GameWorld world;
    std::vector<Ref<ParticleSystem>> effects;
    Ref<Other::ParticleArray> group;
};

TEST_F(ParticleGroup, WritingAnElementInsertsItAndShiftsTheRest) {
    Other::ParticleArray& a = *group;
    // Assigning through the index operator inserts instead of replacing: the list 0, 1, 2 becomes
    // 0, 3, 1, 2, so the old element 1 moves to index 2 and the count grows from 3 to 4.
    a[1] = Effect(3);
    ASSERT_EQ(a.Count(), 4);
    EXPECT_EQ(static_cast<ParticleSystem*>(a[0]), Effect(0));
    EXPECT_EQ(static_cast<ParticleSystem*>(a[1]), Effect(3));
    EXPECT_EQ(static_cast<ParticleSystem*>(a[2]), Effect(1));
    EXPECT_EQ(static_cast<ParticleSystem*>(a[3]), Effect(2));

    a[a.Count()] = Effect(0);  // an index equal to Count appends
    ASSERT_EQ(a.Count(), 5);
    EXPECT_EQ(static_cast<ParticleSystem*>(a[4]), Effect(0));

    std::vector<ParticleSystem*> iterated;
    for (const auto& effect : a) iterated.push_back(effect.Get());
    EXPECT_EQ(iterated,
              (std::vector<ParticleSystem*>{Effect(0), Effect(3), Effect(1), Effect(2), Effect(0)}));
}

TEST_F(ParticleGroup, IndicesOutsideTheListAreRefusedAndLogged) {
    Other::ParticleArray& a = *group;
    // The const reference selects the reading operator, which answers null for a bad index. The
    // same kind of index on the non-const group is a write, and that is refused without changing
    // the list.
    const Other::ParticleArray& readOnly = a;
    EXPECT_EQ(readOnly[3], nullptr);
    EXPECT_EQ(readOnly[-1], nullptr);
    // With three elements, index 3 would still append; 5 leaves a gap and -1 lies before the
    // start, so both writes are dropped.
    a[5] = Effect(3);
    a[-1] = Effect(3);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(world.Log().Count("out of range"), 2);
    EXPECT_EQ(world.Log().Count("cannot insert"), 2);
}

TEST_F(ParticleGroup, PlayAndStopReachEveryEffectOfTheList) {
    group->PLay();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Effect(i)->IsPlaying()) << i;
    EXPECT_FALSE(Effect(3)->IsPlaying()) << "not in the group";
    group->Stop();
    // After Stop the check is on emission and not on IsPlaying, so the test makes no demand on
    // particles that are already in the air.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Effect(i)->IsEmitting()) << i;

    group->_list.clear();
    group->PLay();  // an empty group does nothing
    group->Stop();
}

// ---- ActiveAfterEnable ----

class DelayedShow : public ::testing::Test {
protected:
    void Build(float time) {
        ASSERT_TRUE(world.LoadLevel([this, time] {
            GameTest::AddLevelManager();
            shown = &engine::GameObject::Create("Shown");
            engine::GameObject& host = engine::GameObject::Create("Host");
            // The host is switched off before the helper is added, so the helper's first enabling
            // happens when a test calls SetActive(true) and not while the level loads.
            host.SetActive(false);
            auto& helper = host.AddComponent<Other::ActiveAfterEnable>();
            helper._object = shown;
            helper._time = time;
            // The local reference hides the member of the same name, so the member has to be
            // written through this.
            this->host = &host;
        }));
        world.Step(1);
    }

    GameTest::GameWorld world;
    Ref<engine::GameObject> shown;
    Ref<engine::GameObject> host;
};

TEST_F(DelayedShow, AZeroDelayShowsTheObjectAfterTheCallNotWithinIt) {
    Build(0.0f);
    host->SetActive(true);
    EXPECT_FALSE(shown->ActiveSelf()) << "hidden by the enabling itself";
    world.Step(1);
    EXPECT_TRUE(shown->ActiveSelf());
}

TEST_F(DelayedShow, EachEnablingSchedulesItsOwnShowingEvenWhenSwitchedOffAgain) {
    Build(1.0f);
    host->SetActive(true);
    EXPECT_FALSE(shown->ActiveSelf());
    // The enablings fall at 0 s and 0.5 s, so with a delay of 1 s the showings are due at 1.0 s
    // and 1.5 s. The checks below stand at 1.05 s, 1.25 s and 1.6 s, on either side of the second
    // one.
    world.StepSeconds(0.5);
    host->SetActive(false);
    host->SetActive(true);  // hides again and schedules a second showing at 1.5 s
    EXPECT_FALSE(shown->ActiveSelf());
    host->SetActive(false);  // the showings belong to the level manager: they still come

    world.StepSeconds(0.55);
    EXPECT_TRUE(shown->ActiveSelf()) << "the first showing comes 1 s after the first enabling";
    // Hiding the object by hand makes the second showing observable; otherwise it would already be
    // visible from the first and the last check would prove nothing.
    shown->SetActive(false);
    world.StepSeconds(0.2);
    EXPECT_FALSE(shown->ActiveSelf());
    world.StepSeconds(0.35);
    EXPECT_TRUE(shown->ActiveSelf()) << "and the second 1 s after the second";
}

TEST(DelayedShowAlone, WithoutALevelManagerTheHelperWaitsItselfAndSaysSo) {
    GameTest::GameWorld world;
    Ref<engine::GameObject> shown;
    ASSERT_TRUE(world.LoadLevel([&shown] {
        shown = &engine::GameObject::Create("Shown");
        // This host is active from its creation, unlike the one in the fixture, so the helper has
        // already hidden the object and logged its message when LoadLevel returns.
        auto& helper = engine::GameObject::Create("Host").AddComponent<Other::ActiveAfterEnable>();
        helper._object = shown;
        helper._time = 0.5f;
    }));
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(world.Log().Contains("no LevelManager"));
    world.StepSeconds(0.6);
    EXPECT_TRUE(shown->ActiveSelf());
}

}  // namespace
