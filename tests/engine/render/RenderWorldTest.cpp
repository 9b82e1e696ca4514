/*
 * Checks the scene lists kept by RenderWorld, and the value checks of Outline and Material.
 * Renderers and lights enter and leave the lists as they are enabled, disabled, deactivated or
 * destroyed, and the tests watch this through MeshRenderers() and MainLight(). Destroy is followed
 * by a Tick before the list is read again.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Outline.h"

namespace engine {
namespace {

bool Has(const std::vector<MeshRenderer*>& list, const MeshRenderer* r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

TEST(RenderWorldTest, KeepsExactlyTheEnabledActiveRenderers) {
    Engine e;
    auto mesh = Meshes::Box();
    auto material = std::make_shared<Material>("m");
    GameObject& root = GameObject::Create("root");
    MeshRenderer& a = GameObject::Create("a", &root.transform()).AddComponent<MeshRenderer>(mesh, material);
    MeshRenderer& b = GameObject::Create("b").AddComponent<MeshRenderer>(mesh, material);
    MeshRenderer& c = GameObject::Create("c").AddComponent<MeshRenderer>(mesh, material);
    // Held by reference, so every later check sees the current list without asking for it again.
    const auto& list = RenderWorld::Get().MeshRenderers();
    EXPECT_EQ(list.size(), 3u);

    a.SetEnabled(false);  // the enable switch
    EXPECT_FALSE(Has(list, &a));
    // The renderer sits on a child of root, so this makes it inactive through its parent.
    root.SetActive(false);
    a.SetEnabled(true);  // enabled, but its object is inactive
    EXPECT_FALSE(Has(list, &a));
    root.SetActive(true);
    EXPECT_TRUE(Has(list, &a));

    // Removing from the middle swaps the last one in; everything left is still found.
    Object::Destroy(b.gameObject());
    e.Tick(1.0 / 60);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(Has(list, &a));
    EXPECT_TRUE(Has(list, &c));
    // Switching back and forth must neither leave a stale entry nor add a second one, hence the
    // exact size below.
    c.SetEnabled(false);
    c.SetEnabled(true);
    c.SetEnabled(false);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(Has(list, &a));
    // A renderer destroyed on its own (its object stays) leaves too.
    Object::Destroy(&a);
    e.Tick(1.0 / 60);
    EXPECT_TRUE(list.empty());
}

TEST(RenderWorldTest, TheFirstEnabledLightIsTheMainOne) {
    Engine e;
    EXPECT_EQ(RenderWorld::Get().MainLight(), nullptr);
    Light& first = GameObject::Create("sun").AddComponent<Light>();
    Light& second = GameObject::Create("fill").AddComponent<Light>();
    EXPECT_EQ(RenderWorld::Get().MainLight(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(RenderWorld::Get().MainLight(), &second);
    first.SetEnabled(true);
    EXPECT_EQ(RenderWorld::Get().MainLight(), &second);  // back in, but now behind
}

TEST(RenderWorldTest, OutlineAndMaterialRefuseBadValues) {
    Engine e;
    LogCapture log;
    Outline& outline = GameObject::Create("o").AddComponent<Outline>();
    // Zero, negative, too large and not a number: each must be refused with its own log line while
    // the width stays at 3.
    for (float bad : {0.0f, -2.0f, 100.0f, std::nanf("")}) outline.SetWidth(bad);
    EXPECT_EQ(outline.Width(), 3.0f);
    EXPECT_EQ(log.Count("Outline: width"), 4);

    Material m("paint", Color(2.0f, 0.5f, -1.0f, 1.0f));
    EXPECT_TRUE(m.BaseColor() == Color(1.0f, 0.5f, 0.0f, 1.0f));  // clamped
    // NaN compares false with everything, so it cannot be clamped like the colour above; the
    // emission stays black instead.
    m.SetEmission(Color(std::nanf(""), 0, 0, 1));
    EXPECT_TRUE(m.Emission() == Color::Black());
    EXPECT_TRUE(log.Contains("emission")) << log.Text();
    // A clone is its own batch and leaves the original alone.
    auto dark = m.Clone("paint dark");
    dark->SetBaseColor(Color::Black());
    EXPECT_NE(dark->Id(), m.Id());
    EXPECT_TRUE(m.BaseColor() == Color(1.0f, 0.5f, 0.0f, 1.0f));
}

}  // namespace
}  // namespace engine
