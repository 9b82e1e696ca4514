#include "content/scene/Bird.h"

#include <array>
#include <string>

#include "content/scene/Look.h"
#include "content/scene/SceneTools.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/ObjectMovement/BezierFollow.h"

namespace content {

namespace {

/// Centre of the circle from the route's origin (right of the road, above the first stop's
/// rooftops' line of sight) and its radius.
constexpr float kCentreX = 2.2f, kCentreY = 4.6f, kRadius = 1.5f;
/// A quarter circle as a cubic Bezier: handles this far along the tangents, times the radius.
constexpr float kHandle = 0.5523f;

}  // namespace

void Bird::Build(engine::Transform& decor, engine::Vector3 origin) {
    engine::Transform& routesRoot = Child(decor, "Bird routes", {});
    // Four quarters, anticlockwise from the right of the circle. A route's children are read as
    // start, first handle, end, second handle.
    const std::array<engine::Vector2, 4> at{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    std::vector<engine::Ref<engine::Transform>> routes;
    for (int q = 0; q < 4; ++q) {
        const engine::Vector2 a = at[std::size_t(q)], b = at[std::size_t((q + 1) % 4)];
        // The tangent at a point of an anticlockwise circle is the point turned by 90 degrees.
        const engine::Vector2 ta{-a.y, a.x}, tb{-b.y, b.x};
        // Control points are read as world x and y; the children hang under a route at the
        // world origin so their local places are those.
        auto world = [&](engine::Vector2 p) {
            return engine::Vector3{origin.x + kCentreX + p.x * kRadius, kCentreY + p.y * kRadius, 0.0f};
        };
        engine::Transform& route = Child(routesRoot, "Bird route " + std::to_string(q), {});
        route.SetPosition(engine::Vector3::Zero());
        Child(route, "Start", world(a));
        Child(route, "Handle 1", world(a + ta * kHandle));
        Child(route, "End", world(b));
        Child(route, "Handle 2", world(b - tb * kHandle));
        routes.emplace_back(&route);
    }

    engine::GameObject& bird = Child(decor, "Bird", {}).gameObject();
    const auto feathers = Look::Solid("bird", engine::Color::FromHex("#F4F1EA"));
    const auto dark = Look::Solid("bird wing tips", engine::Color::FromHex("#3A3F4A"));
    engine::Transform& t = bird.transform();
    Piece(t, "Body", Look::Sphere(), feathers, {}, {0.22f, 0.2f, 0.42f});
    Piece(t, "Wing L", Look::Box(), feathers, {-0.32f, 0.03f, 0.0f}, {0.5f, 0.03f, 0.22f}, {0, 0, 12});
    Piece(t, "Wing R", Look::Box(), feathers, {0.32f, 0.03f, 0.0f}, {0.5f, 0.03f, 0.22f}, {0, 0, -12});
    Piece(t, "Tip L", Look::Box(), dark, {-0.62f, 0.09f, 0.0f}, {0.14f, 0.03f, 0.16f}, {0, 0, 12});
    Piece(t, "Tip R", Look::Box(), dark, {0.62f, 0.09f, 0.0f}, {0.14f, 0.03f, 0.16f}, {0, 0, -12});
    bird.AddComponent<ObjectMovement::BezierFollow>().routes = routes;
}

}  // namespace content
