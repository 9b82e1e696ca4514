/*
 * Checks cloning from templates and the pose rules of parenting. A Prefab holds a builder
 * function, and Instantiate runs it again for each clone, so references set by the builder point
 * into the new copy. An object made from a template can itself be passed to Instantiate, which
 * goes back to the same builder and takes over the object's active state. The Gun component
 * records what its Awake saw, which shows whether the clone was complete by then.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

using namespace engine;

namespace {

struct Gun : Component {
    Ref<GameObject> muzzle;
    // -1 means Awake has not run, 0 that it ran without a muzzle, 1 that the muzzle was set.
    int awakeSawMuzzle = -1;
    void Awake() override { awakeSawMuzzle = muzzle ? 1 : 0; }
};

Prefab MakeGunPrefab() {
    return Prefab("gun", [](Transform* parent) -> GameObject& {
        auto& root = GameObject::Create("gun", parent);
        root.transform().SetLocalPosition({0, 1, 0});
        auto& muzzle = GameObject::Create("muzzle", &root.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.5f});
        auto& gun = root.AddComponent<Gun>();
        // Set after AddComponent, so Awake sees it only if Instantiate holds Awake back until the
        // builder returns.
        gun.muzzle = muzzle;
        return root;
    });
}

}  // namespace

TEST(Templates, CloneRebuildsWithReferencesIntoTheClone) {
    Engine e;
    Prefab prefab = MakeGunPrefab();
    GameObject& a = Object::Instantiate(prefab, {5, 0, 0}, Quaternion::Identity());
    GameObject& b = Object::Instantiate(a);
    Gun* ga = a.GetComponent<Gun>();
    Gun* gb = b.GetComponent<Gun>();
    ASSERT_TRUE(ga && gb);
    EXPECT_NE(ga->muzzle.Get(), gb->muzzle.Get());
    EXPECT_EQ(gb->muzzle->transform().Parent(), &b.transform());
    EXPECT_EQ(gb->awakeSawMuzzle, 1);  // Awake ran after the whole clone was built
    // The clone takes its position from a, not the (0, 1, 0) that the builder gives the root.
    EXPECT_TRUE(b.transform().Position() == Vector3(5, 0, 0));
}

TEST(Templates, ClonePlacement) {
    Engine e;
    Prefab prefab = MakeGunPrefab();
    auto& hand = GameObject::Create("hand");
    hand.transform().SetPosition({0, 0, 10});
    GameObject& underParent = Object::Instantiate(prefab, &hand.transform());
    EXPECT_EQ(underParent.transform().Parent(), &hand.transform());
    EXPECT_TRUE(underParent.transform().LocalPosition() == Vector3(0, 1, 0));  // template's local pose
    // The hand's (0, 0, 10) plus the template's local (0, 1, 0).
    EXPECT_TRUE(underParent.transform().Position() == Vector3(0, 1, 10));

    GameObject& atRoot = Object::Instantiate(prefab, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(atRoot.transform().Parent(), nullptr);
    EXPECT_TRUE(atRoot.transform().Position() == Vector3(1, 2, 3));
    // A yaw of 90 turns the muzzle's 0.5 forward into 0.5 along x: 1 + 0.5.
    EXPECT_TRUE(atRoot.transform().Find("muzzle")->Position() == Vector3(1.5f, 2, 3));
}

TEST(Templates, ClonesOfAnInactiveTemplateAreInactive) {
    Engine e;
    Prefab prefab = MakeGunPrefab();
    GameObject& templ = Object::Instantiate(prefab, Vector3::Zero(), Quaternion::Identity());
    templ.SetActive(false);
    GameObject& clone = Object::Instantiate(templ);
    EXPECT_FALSE(clone.ActiveSelf());
    EXPECT_EQ(clone.GetComponent<Gun>()->awakeSawMuzzle, -1);  // not awoken until activated
    clone.SetActive(true);
    EXPECT_EQ(clone.GetComponent<Gun>()->awakeSawMuzzle, 1);
}

TEST(Templates, ObjectNotFromATemplateCannotBeCloned) {
    Engine e;
    auto& plain = GameObject::Create("plain");
    LogCapture log;
    GameObject& clone = Object::Instantiate(plain);
    EXPECT_TRUE(log.Contains("'plain' was not built from a template"));
    // Instantiate returns a reference, so even after logging the failure it hands back an object,
    // and that is not the source.
    EXPECT_NE(&clone, &plain);
}

TEST(Transforms, ParentingKeepsWorldPoseWhenAsked) {
    Engine e;
    auto& p = GameObject::Create("p");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    p.transform().SetLocalScale({2, 2, 2});
    auto& c = GameObject::Create("c");
    c.transform().SetPosition({10, 0, 4});
    c.transform().SetParent(&p.transform(), true);
    EXPECT_TRUE(c.transform().Position() == Vector3(10, 0, 4));
    // Keeping the world pose under a parent scaled by 2 also keeps the world scale at 1.
    EXPECT_NEAR(c.transform().LossyScale().x, 1.0f, 1e-5f);
    c.transform().SetParent(nullptr, false);
    // The child was 4 along z in the world. Undoing the parent's yaw of 90 turns that into -4
    // along x, and its scale of 2 halves it to -2.
    EXPECT_NEAR(c.transform().LocalPosition().x, -2.0f, 1e-4f);  // the local pose was kept
    LogCapture log;
    // Parenting to itself would form a loop in the hierarchy, so it is refused with a log line.
    p.transform().SetParent(&p.transform());
    EXPECT_TRUE(log.Contains("cannot become a child"));
    EXPECT_TRUE(p.transform().InverseTransformPoint(p.transform().TransformPoint({1, 2, 3})) ==
                Vector3(1, 2, 3));
}

TEST(Templates, AStandInClonesAsTheWholeTemplate) {
    Engine e;
    Prefab prefab = MakeGunPrefab();
    GameObject& standIn = prefab.BuildStandIn(
        nullptr, [](Transform* parent) -> GameObject& { return GameObject::Create("gun", parent); });
    standIn.SetActive(false);
    EXPECT_EQ(standIn.GetComponent<Gun>(), nullptr);
    EXPECT_EQ(standIn.transform().ChildCount(), 0);

    GameObject& clone = Object::Instantiate(standIn, {2, 0, 0}, Quaternion::Identity());
    EXPECT_FALSE(clone.ActiveSelf());
    clone.SetActive(true);
    Gun* gun = clone.GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->awakeSawMuzzle, 1);
    EXPECT_EQ(gun->muzzle->transform().Parent(), &clone.transform());
    // A clone of the clone is the whole template again.
    EXPECT_NE(Object::Instantiate(clone).GetComponent<Gun>(), nullptr);
}
