/*
 * Checks when component hooks run, how activation and destruction spread through the hierarchy,
 * and how frame time turns into updates and fixed steps. Each test makes its own Engine before any
 * object, because GameObject::Create is given no engine and works on the current one. Tick then
 * moves time on by known amounts, and the test compares a Journal of hook names, a counter or a
 * Ref with what that many frames must give. A Journal is declared before the Engine, so it is
 * destroyed after it and the recorders' raw pointers to it stay valid.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Recorder.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

using namespace engine;
using test::Journal;

TEST(Lifecycle, SceneLoadRunsAllCreationThenStartsThenFrames) {
    Journal j;
    Engine e;
    e.RegisterScene("level", [&] {
        auto& a = GameObject::Create("a");
        auto& ra = test::AddRecorder(a, j, "a");
        auto& b = GameObject::Create("b");
        test::AddRecorder(b, j, "b");
        // Only a notes its updates, so b's Update calls are counted but leave no entry in the
        // lists below.
        ra.noteUpdates = true;
        j.push_back("built");
    });
    ASSERT_TRUE(e.LoadSceneNow("level"));
    // "built" comes first because Awake waits until the whole builder has returned. After that
    // each object gets Awake and OnEnable as a pair, so b.Awake comes after a.OnEnable.
    EXPECT_EQ(j, (Journal{"built", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.clear();
    e.Tick(test::kFrame);
    // Both Start calls come before the first Update: a does not update until b has started.
    EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.Update"}));
}

TEST(Lifecycle, FieldsSetByTheBuilderAreSeenInAwake) {
    struct Reads : Component {
        int value = 0;
        // Tells the outcomes apart: -1 means Awake never ran, 0 that it ran before the builder set
        // value, 7 that it ran after.
        int seen = -1;
        void Awake() override { seen = value; }
    };
    Engine e;
    Reads* r = nullptr;
    e.RegisterScene("s", [&] {
        r = &GameObject::Create("o").AddComponent<Reads>();
        r->value = 7;
    });
    e.LoadSceneNow("s");
    EXPECT_EQ(r->seen, 7);
}

TEST(Lifecycle, AwakeWaitsForActivationAndOnEnableFollowsHierarchy) {
    Journal j;
    Engine e;
    auto& parent = GameObject::Create("parent");
    parent.SetActive(false);
    auto& child = GameObject::Create("child", &parent.transform());
    test::AddRecorder(child, j, "c");
    EXPECT_TRUE(j.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
    j.clear();
    parent.SetActive(false);
    child.SetActive(false);
    parent.SetActive(true);  // the child stays inactive itself
    // Only the first SetActive(false) on the parent reaches the component. Switching off the child
    // changes nothing further, since it is already inactive through its parent, and Awake does not
    // run a second time.
    EXPECT_EQ(j, (Journal{"c.OnDisable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
}

TEST(Lifecycle, ReparentingUnderAnInactiveObjectDisables) {
    Journal j;
    Engine e;
    auto& off = GameObject::Create("off");
    off.SetActive(false);
    auto& o = GameObject::Create("o");
    test::AddRecorder(o, j, "o");
    j.clear();
    o.transform().SetParent(&off.transform());
    // The object's own active flag was never touched; the inactive parent alone disables it, and
    // moving it back to the root enables it again.
    EXPECT_EQ(j, (Journal{"o.OnDisable"}));
    o.transform().SetParent(nullptr);
    EXPECT_EQ(j.back(), "o.OnEnable");
}

TEST(Lifecycle, DestroyIsDeferredAndRefsEmptyAfterTheFrame) {
    Journal j;
    Engine e;
    auto& o = GameObject::Create("o");
    auto& r = test::AddRecorder(o, j, "o");
    Ref<GameObject> ref(o);
    Ref<test::Recorder> cref(r);
    e.Tick(test::kFrame);
    Object::Destroy(&o);
    // Same frame: the object still exists, marked.
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->IsDestroyRequested());
    EXPECT_TRUE(cref);
    // Copied now because r refers to a destroyed component after the next Tick.
    int updates = r.updates;
    e.Tick(test::kFrame);  // destroyed at the end of this frame, without another Update
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(j.back(), "o.OnDestroy");
    EXPECT_EQ(e.ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyInAwakeNeverStarts) {
    Journal j;
    Engine e;
    e.RegisterScene("s", [&] {
        auto& o = GameObject::Create("manager");
        // The flag can be set after AddComponent because the scene builder holds Awake back.
        test::AddRecorder(o, j, "m").destroySelfInAwake = true;
    });
    e.LoadSceneNow("s");
    e.Tick(test::kFrame);
    e.Tick(test::kFrame);
    // OnDisable is absent because OnEnable never ran, yet OnDestroy still follows Awake.
    EXPECT_EQ(j, (Journal{"m.Awake", "m.OnDestroy"}));
}

TEST(Lifecycle, DestroyingAParentTakesItsChildren) {
    Engine e;
    auto& p = GameObject::Create("p");
    auto& c = GameObject::Create("c", &p.transform());
    Ref<GameObject> child(c);
    Object::Destroy(p);
    e.Tick(test::kFrame);
    EXPECT_FALSE(child);
}

TEST(Lifecycle, DestroyingOneComponentLeavesItsObjectAndTheOthers) {
    Journal j;
    Engine e;
    auto& o = GameObject::Create("o");
    auto& kept = test::AddRecorder(o, j, "kept");
    auto& gone = test::AddRecorder(o, j, "gone");
    Ref<test::Recorder> goneRef(gone);
    e.Tick(test::kFrame);
    j.clear();
    Object::Destroy(&gone);
    e.Tick(test::kFrame);
    // The kept recorder writes nothing here: its Start fell in the frame before the clear, and its
    // updates are only counted.
    EXPECT_EQ(j, (Journal{"gone.OnDisable", "gone.OnDestroy"}));
    EXPECT_FALSE(goneRef);
    ASSERT_EQ(o.Components().size(), 1u);
    EXPECT_EQ(o.GetComponent<test::Recorder>(), &kept);
    // One update for each Tick, so removing its neighbour did not make it miss a frame.
    EXPECT_EQ(kept.updates, 2);
    // A scene unload after it walks only what is marked then.
    e.RegisterScene("empty", [] {});
    // The old objects are gone when LoadSceneNow returns, with no Tick needed.
    e.LoadSceneNow("empty");
    EXPECT_EQ(j.back(), "kept.OnDestroy");
    EXPECT_EQ(e.ObjectCount(), 0u);
}

TEST(Lifecycle, DelayedDestroyCountsGameTime) {
    Engine e;
    Ref<GameObject> o(GameObject::Create("o"));
    // Half a second is 30 frames: after 20 (0.33 s) the object must exist, after 40 (0.67 s) it
    // must not.
    Object::Destroy(o.Get(), 0.5f);
    for (int i = 0; i < 20; ++i) e.Tick(test::kFrame);
    EXPECT_TRUE(o);
    for (int i = 0; i < 20; ++i) e.Tick(test::kFrame);
    EXPECT_FALSE(o);
}

TEST(Lifecycle, ExceptionInAHookIsLoggedWithTheNameAndTheFrameGoesOn) {
    struct Throws : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    Journal j;
    Engine e;
    GameObject::Create("bad").AddComponent<Throws>();
    auto& good = test::AddRecorder(GameObject::Create("good"), j, "g");
    LogCapture log;
    e.Tick(test::kFrame);
    // The throw must be caught inside Tick. The log line joins the hook, the object's name and the
    // exception's text, and the other object still updates in that frame.
    EXPECT_TRUE(log.Contains("exception in Update of 'bad': boom")) << log.Text();
    EXPECT_EQ(good.updates, 1);
}

TEST(Lifecycle, DisabledComponentGetsNoUpdateButKeepsItsObject) {
    Journal j;
    Engine e;
    auto& r = test::AddRecorder(GameObject::Create("o"), j, "o");
    e.Tick(test::kFrame);
    r.SetEnabled(false);
    e.Tick(test::kFrame);
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(j.back(), "o.OnDisable");
    r.SetEnabled(true);
    e.Tick(test::kFrame);
    EXPECT_EQ(r.updates, 2);
}

TEST(Frame, FixedStepsFollowTheScaledAccumulator) {
    struct Counter : Component {
        int fixed = 0;
        float dtInFixed = 0;
        void FixedUpdate() override {
            ++fixed;
            dtInFixed = Time::DeltaTime();
        }
    };
    Engine e;
    auto& c = GameObject::Create("o").AddComponent<Counter>();
    for (int i = 0; i < 60; ++i) e.Tick(test::kFrame);
    EXPECT_EQ(c.fixed, 50);  // one second of 0.02 s steps
    // Inside FixedUpdate, DeltaTime reads as the fixed step and not as the 1/60 s frame.
    EXPECT_FLOAT_EQ(c.dtInFixed, 0.02f);
    EXPECT_NEAR(Time::Now(), 1.0, 1e-6);

    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) e.Tick(test::kFrame);
    // One real second at half speed is 0.5 s of game time, which adds 25 steps to the 50.
    EXPECT_EQ(c.fixed, 75);
    EXPECT_NEAR(Time::DeltaTime(), 0.5f / 60.0f, 1e-6f);

    Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) e.Tick(test::kFrame);
    // At scale 0 no game time builds up, so no step runs and Now stays at 1.0 + 0.5, while
    // unscaled time counts all three seconds.
    EXPECT_EQ(c.fixed, 75);
    EXPECT_NEAR(Time::Now(), 1.5, 1e-6);
    EXPECT_NEAR(Time::UnscaledNow(), 3.0, 1e-6);
}

TEST(Frame, DeltaTimeIsCappedAfterAHitch) {
    Engine e;
    e.Tick(2.0);
    // Only the scaled delta is capped; the unscaled one reports the full two seconds.
    EXPECT_NEAR(Time::DeltaTime(), Time::kMaxDeltaTime, 1e-6);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 2.0, 1e-6);
}

TEST(Frame, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        test::Journal* j = nullptr;
        bool done = false;
        void Update() override {
            // Spawns once, so the second Tick shows only what happens to the first recorder.
            if (done) return;
            done = true;
            // A build scope lets the spawner set fields before Awake runs.
            BuildScope scope;
            test::AddRecorder(GameObject::Create("spawned"), *j, "s").noteUpdates = true;
        }
    };
    Journal j;
    Engine e;
    GameObject::Create("spawner").AddComponent<Spawner>().j = &j;
    e.Tick(test::kFrame);
    // The scope closes when Update returns, so Awake and OnEnable fall in the spawning frame with
    // the journal already set, while Start and the first Update wait for the next one.
    EXPECT_EQ(j, (Journal{"s.Awake", "s.OnEnable"}));
    e.Tick(test::kFrame);
    EXPECT_EQ(j, (Journal{"s.Awake", "s.OnEnable", "s.Start", "s.Update"}));
}

TEST(Lifecycle, RefToATransformEmptiesWithItsObject) {
    Engine e;
    auto& o = GameObject::Create("o");
    Ref<Transform> t(o.transform());
    EXPECT_EQ(t.Get(), &o.transform());
    Object::Destroy(o);
    e.Tick(test::kFrame);
    EXPECT_FALSE(t);
}
