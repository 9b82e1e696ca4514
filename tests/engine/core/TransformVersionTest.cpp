// The change stamp on transforms: every way of changing a local pose or a parent moves it past
// the clock, reading never does. Physics trusts it to skip chains that did not change.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

TEST(TransformVersion, EveryChangeMovesItPastTheClockAndReadsDoNot) {
    Engine e;
    Transform& parent = GameObject::Create("parent").transform();
    Transform& other = GameObject::Create("other").transform();
    Transform& t = GameObject::Create("t", &parent).transform();
    // The rows run in order on the same transform, so each one starts from the pose the row before
    // it left. The SetParent rows pick whichever of the two parents is not the current one, so
    // both really move t: first to other, then back.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"SetLocalPosition",
         [&] {
             t.SetLocalPosition({1, 2, 3});
         }},
        {"SetLocalRotation", [&] { t.SetLocalRotation(Quaternion::Euler(0, 30, 0)); }},
        {"SetLocalScale",
         [&] {
             t.SetLocalScale({2, 2, 2});
         }},
        {"SetLocalEulerAngles",
         [&] {
             t.SetLocalEulerAngles({10, 0, 0});
         }},
        {"SetPosition",
         [&] {
             t.SetPosition({4, 5, 6});
         }},
        {"SetRotation", [&] { t.SetRotation(Quaternion::Euler(0, 0, 45)); }},
        {"SetEulerAngles",
         [&] {
             t.SetEulerAngles({0, 90, 0});
         }},
        {"LookAt",
         [&] {
             t.LookAt(Vector3{10, 0, 0});
         }},
        {"Rotate (local)",
         [&] {
             t.Rotate({0, 5, 0});
         }},
        {"Rotate (world)",
         [&] {
             t.Rotate({0, 5, 0}, true);
         }},
        {"Translate",
         [&] {
             t.Translate({0, 1, 0});
         }},
        {"SetParent", [&] { t.SetParent(t.Parent() == &parent ? &other : &parent); }},
        {"SetParent (local pose kept)",
         [&] { t.SetParent(t.Parent() == &parent ? &other : &parent, false); }},
    };
    for (const auto& c : changes) {
        // Taken anew for each row, so a change is measured against the clock just before it and an
        // earlier row cannot make a later one pass.
        const std::uint64_t before = Transform::Clock();
        c.change();
        // Must be strictly greater: a reader that saved the clock takes a stamp equal to it as
        // unchanged.
        EXPECT_GT(t.Version(), before) << c.what;
    }
    const std::uint64_t read = Transform::Clock();
    (void)t.Position();
    (void)t.Rotation();
    (void)t.LossyScale();
    (void)t.TransformPoint({1, 0, 0});
    EXPECT_LE(t.Version(), read);
    // The clock is shared, so a read that advanced it would show here even if t's own stamp stayed
    // put.
    EXPECT_EQ(Transform::Clock(), read);
    // Its stamp lies past a clock value saved before it existed.
    EXPECT_GT(GameObject::Create("new").transform().Version(), read) << "a new transform counts as changed";
}
