/*
 * Checks how guide lines are gathered and how long they live. Components draw through the static
 * Guides calls in OnDrawGizmos, and CollectGuides returns the resulting lines and leaves the
 * shared list empty. Trigger and Route draw known shapes, which the first test tells apart by
 * colour alone; the second draws straight into Guides and follows the lines across Engine::Tick.
 */
#include "engine/render/Guides.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Trigger : Component {
    float radius = 1.0f;
    bool throws = false;
    void OnDrawGizmos() override {
        // Throws before drawing, so a broken Trigger adds no yellow line to the count.
        if (throws) throw std::runtime_error("no gizmo");
        Guides::DrawWireSphere(transform().Position(), radius, Color::Yellow());
    }
};

struct Route : Component {
    void OnDrawGizmos() override {
        Guides::DrawLine({0, 0, 0}, {0, 0, 5}, Color::Green());
        Guides::DrawRay({0, 0, 5}, {1, 0, 0});
        Guides::DrawWireCube({0, 1, 0}, {2, 2, 4}, Color::Red());
    }
};

int CountColor(const std::vector<GuideLine>& lines, Color c) {
    int n = 0;
    for (const auto& l : lines) n += l.color == c ? 1 : 0;
    return n;
}

TEST(GuidesTest, CollectAsksActiveEnabledComponentsToDraw) {
    Engine engine;
    GameObject& a = GameObject::Create("head");
    a.transform().SetPosition({0, 2, 0});
    Trigger& head = a.AddComponent<Trigger>();
    head.radius = 0.25f;
    GameObject::Create("route").AddComponent<Route>();
    // The next three Triggers must add nothing: one has an inactive object, one is disabled and
    // one throws.
    GameObject::Create("hidden").AddComponent<Trigger>().gameObject().SetActive(false);
    GameObject::Create("off").AddComponent<Trigger>().SetEnabled(false);
    GameObject::Create("broken").AddComponent<Trigger>().throws = true;

    LogCapture log;
    const std::vector<GuideLine> lines = CollectGuides();
    EXPECT_TRUE(log.Contains("no gizmo")) << log.Text();
    // A wire sphere is three circles; a second sphere would double this count.
    EXPECT_EQ(CountColor(lines, Color::Yellow()), 3 * Guides::kCircleSegments);  // one sphere only
    EXPECT_EQ(CountColor(lines, Color::Green()), 1);
    EXPECT_EQ(CountColor(lines, Color::White()), 1);
    EXPECT_EQ(CountColor(lines, Color::Red()), 12);
    for (const auto& l : lines) {
        if (l.color == Color::Yellow()) {
            EXPECT_NEAR(Vector3::Distance(l.from, {0, 2, 0}), 0.25f, 1e-5f);
        }
        if (l.color == Color::White()) {
            // DrawRay takes a start and an offset: (0, 0, 5) + (1, 0, 0) = (1, 0, 5).
            EXPECT_EQ(l.to, Vector3(1, 0, 5));
        }
    }
    float edges = 0;
    for (const auto& l : lines) {
        if (l.color == Color::Red()) edges += Vector3::Distance(l.from, l.to);
    }
    // Each of the box's three sizes is the length of four edges, 32 in all.
    EXPECT_NEAR(edges, 4 * (2 + 2 + 4), 1e-4f);
    EXPECT_TRUE(Guides::Lines().empty());  // handed over
}

TEST(GuidesTest, LinesDrawnDuringAFrameAreKeptForItAndDroppedAfter) {
    Engine engine;
    Guides::DrawLine({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(Guides::Lines().size(), 1u);
    EXPECT_EQ(CollectGuides().size(), 1u);

    Guides::DrawLine({0, 0, 0}, {2, 2, 2});
    engine.Tick(1.0 / 60.0);  // nobody collected that frame
    Guides::DrawLine({0, 0, 0}, {3, 3, 3});
    // Stops here on a wrong count, since the next line reads element 0.
    ASSERT_EQ(Guides::Lines().size(), 1u);
    EXPECT_EQ(Guides::Lines()[0].to, Vector3(3, 3, 3));

    EXPECT_FALSE(Guides::Visible());
    Guides::ToggleVisible();
    EXPECT_TRUE(Guides::Visible());
}

}  // namespace
}  // namespace engine
