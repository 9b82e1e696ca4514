// FindObjectsOfType answers from lists kept per type while components come and go: what it
// returns must stay what a walk over every live component would give, in creation order, with
// derived classes, through destroys (of components and of whole objects) and later additions.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

struct Base : Component {
    int id = 0;
};
struct Other : Component {};
// A second base ahead of Base, so the Base inside sits at an offset from the Component.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {};
};
struct Derived : Padding, Base {};

std::vector<int> Ids(const std::vector<Base*>& found) {
    std::vector<int> ids;
    for (const Base* b : found) ids.push_back(b->id);
    return ids;
}

Base& Add(GameObject& o, int id, bool derived = false) {
    Base& b = derived ? static_cast<Base&>(o.AddComponent<Derived>()) : o.AddComponent<Base>();
    b.id = id;
    return b;
}

}  // namespace

TEST(FindByType, FollowsAddsDestroysAndActivity) {
    Engine e;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    Add(a, 1);
    a.AddComponent<Other>();
    Add(b, 2, true);
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>()), (std::vector<int>{1, 2}));
    EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 1u);
    EXPECT_EQ(static_cast<Base*>(e.FindObjectsOfType<Derived>()[0]), e.FindObjectsOfType<Base>()[1]);

    // Added after the first answer: found, after the earlier ones.
    Base& three = Add(a, 3, true);
    GameObject& c = GameObject::Create("c");
    Add(c, 4);
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>()), (std::vector<int>{1, 2, 3, 4}));

    // Marked for destruction: gone at once; after the flush the lists stay right for new ones.
    Object::Destroy(&three);
    Object::Destroy(&b);
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>()), (std::vector<int>{1, 4}));
    e.Tick(0.02);
    Add(c, 5);
    GameObject& d = GameObject::Create("d");
    Add(d, 6, true);
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>()), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<Other>().size(), 1u);

    // Inactive and disabled ones only when asked.
    c.SetActive(false);
    a.GetComponent<Base>()->SetEnabled(false);
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>()), (std::vector<int>{6}));
    EXPECT_EQ(Ids(e.FindObjectsOfType<Base>(true)), (std::vector<int>{1, 4, 5, 6}));
}
