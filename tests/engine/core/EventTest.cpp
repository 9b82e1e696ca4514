/*
 * Pins down how events store, compare, call and drop their handlers. Handlers are bound to a
 * component and member function, wrapped from a lambda, or tied to an owner object. Removal
 * depends on handler equality, and raising depends on whether the target still lives, so the tests
 * check both through call counts and the event's Count.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Event.h"

using namespace engine;

namespace {

struct Listener : Component {
    int calls = 0;
    int last = 0;
    void OnValue(int v) {
        ++calls;
        last = v;
    }
    // Adds 100 so that a call to the wrong member stands out in the count.
    void Other(int) { calls += 100; }
};

}  // namespace

TEST(Events, AddTwiceSubscribesTwiceAndRemoveTakesOffOne) {
    Engine e;
    auto& l = GameObject::Create("l").AddComponent<Listener>();
    Event<int> ev;
    ev.Add(&l, &Listener::OnValue);
    ev.Add(&l, &Listener::OnValue);
    ev.Invoke(3);
    EXPECT_EQ(l.calls, 2);
    ev.Remove(&l, &Listener::OnValue);
    ev.Invoke(4);
    EXPECT_EQ(l.calls, 3);
    EXPECT_EQ(l.last, 4);
    ev.Remove(&l, &Listener::Other);  // not subscribed: nothing happens
    EXPECT_EQ(ev.Count(), 1);
    // A freshly bound handler can remove an earlier one because equality looks at object and
    // member, not at the instance.
    ev.Remove(Bind(&l, &Listener::OnValue));
    ev.Remove(Bind(&l, &Listener::OnValue));  // one too many: harmless
    EXPECT_EQ(ev.Count(), 0);
}

TEST(Events, BoundHandlersCompareByObjectAndMember) {
    Engine e;
    auto& a = GameObject::Create("a").AddComponent<Listener>();
    auto& b = GameObject::Create("b").AddComponent<Listener>();
    EXPECT_TRUE(Bind(&a, &Listener::OnValue) == Bind(&a, &Listener::OnValue));
    EXPECT_FALSE(Bind(&a, &Listener::OnValue) == Bind(&b, &Listener::OnValue));
    EXPECT_FALSE(Bind(&a, &Listener::OnValue) == Bind(&a, &Listener::Other));
    Callback<int> lambda([](int) {});
    Callback<int> copy = lambda;
    EXPECT_TRUE(lambda == copy);
    // Copies of a wrapped lambda stay equal, but a separately wrapped one differs even with the
    // same body. To remove a lambda later, keep the original callback.
    EXPECT_FALSE(lambda == Callback<int>([](int) {}));
}

TEST(Events, RaiseCallsASnapshotInOrder) {
    Engine e;
    Event<> ev;
    std::vector<int> order;
    // Declared before first, whose body captures it in order to remove it in mid-raise.
    Action second = [&] { order.push_back(2); };
    Action first = [&] {
        order.push_back(1);
        ev.Remove(second);                            // still called in this raise
        ev.Add(Action([&] { order.push_back(3); }));  // only from the next raise
    };
    ev.Add(first);
    ev.Add(second);
    ev.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Events, HandlerOfADestroyedComponentIsSkippedAndDropped) {
    Engine e;
    auto& o = GameObject::Create("dead");
    auto& l = o.AddComponent<Listener>();
    auto& keep = GameObject::Create("alive").AddComponent<Listener>();
    Event<int> ev;
    ev.Add(&l, &Listener::OnValue);
    ev.Add(&keep, &Listener::OnValue);
    Object::Destroy(o);
    // Destroy only marks the object; the tick frees it while the event still holds its handler.
    e.Tick(test::kFrame);
    ev.Invoke(1);  // must not touch freed memory (ASan)
    EXPECT_EQ(keep.calls, 1);
    // The raise also removed the dead handler, leaving the one for keep.
    EXPECT_EQ(ev.Count(), 1);

    auto& owner = GameObject::Create("owner");
    Ref<GameObject> ownerRef(owner);
    int owned = 0;
    // A lambda has no target whose life can be checked, so Owned ties it to the given object.
    ev.Add(Callback<int>::Owned(&owner, [&](int) { ++owned; }));
    Object::Destroy(owner);
    e.Tick(test::kFrame);
    ev.Invoke(2);
    EXPECT_EQ(owned, 0);
}
