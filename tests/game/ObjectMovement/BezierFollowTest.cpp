// The Bezier route follower and its guide.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Guides.h"
#include "game/ObjectMovement/BezierFollow.h"
#include "game/Route.h"
#include "tests/game/support/GameWorld.h"

using ObjectMovement::BezierFollow;

namespace {

/// A route object whose children are, in order, `points` (x, y; z is ignored by the follower).
engine::Transform& AddRoute(const std::string& name, const std::vector<engine::Vector3>& points) {
    // The children are created in the order of the points, and that order is what gives each child
    // its role in the curve.
    engine::GameObject& route = engine::GameObject::Create(name);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::GameObject& child =
            engine::GameObject::Create(name + "/" + std::to_string(i), &route.transform());
        child.transform().SetPosition(points[i]);
    }
    return route.transform();
}

// Drops z, because the curve is computed in two dimensions.
engine::Vector2 XY(engine::Vector3 v) {
    return {v.x, v.y};
}

class BezierFollowTest : public ::testing::Test {
protected:
    BezierFollow& Load(const std::vector<std::vector<engine::Vector3>>& routes) {
        world.LoadLevel([&] {
            // The routes are added in the same build callback as the component, so the list is
            // complete before the follower's first frame.
            follower = &engine::GameObject::Create("Follower").AddComponent<BezierFollow>();
            for (std::size_t r = 0; r < routes.size(); ++r)
                follower->routes.emplace_back(&AddRoute("Route " + std::to_string(r), routes[r]));
        });
        return *follower;
    }
    engine::Vector3 Position() const { return follower->transform().Position(); }

    GameTest::GameWorld world;
    BezierFollow* follower = nullptr;
    // start, first handle, end, second handle
    const std::vector<engine::Vector3> kRoute = {{0, 0, 7}, {0, 4, 7}, {10, 0, 7}, {10, 4, 7}};
};

TEST_F(BezierFollowTest, TheCurveEndsAtTheThirdChildWithTheFourthAsItsSecondHandle) {
    // The last two points are swapped compared with the children of kRoute: the third child is the
    // end, p3, and the fourth is the second handle, p2.
    const engine::Vector2 p0{0, 0}, p1{0, 4}, p2{10, 4}, p3{10, 0};
    EXPECT_EQ(BezierFollow::Point(p0, p1, p2, p3, 0.0f), p0);
    EXPECT_EQ(BezierFollow::Point(p0, p1, p2, p3, 1.0f), p3);
    // Halfway the weights are 1/8, 3/8, 3/8 and 1/8, so x = 3.75 + 1.25 = 5 and y = 1.5 + 1.5 = 3.
    EXPECT_EQ(BezierFollow::Point(p0, p1, p2, p3, 0.5f), (engine::Vector2{5, 3}));
}

TEST_F(BezierFollowTest, StepsTwiceAFrameAndPlacesThePointJustPastTheEnd) {
    const engine::Vector2 p0{0, 0}, p1{0, 4}, p2{10, 4}, p3{10, 0};
    Load({kRoute});
    // Frame 1: 0.15 in the update that starts the route, 0.30 at its end; then 0.15 a frame.
    world.Step(1, 0.1);
    EXPECT_NEAR(follower->TParam(), 0.30f, 1e-5);
    EXPECT_LT(engine::Vector2::Distance(XY(Position()), BezierFollow::Point(p0, p1, p2, p3, 0.30f)), 1e-4f);
    // The route's points lie at z = 7, but the follower ends up at 0.
    EXPECT_EQ(Position().z, 0.0f);
    // Five more steps of 0.15 lead from 0.30 to 1.05. The parameter is not clamped to 1: at 0.90
    // the route is not finished, so one more full step is taken. On this curve y = 12t(1 - t),
    // which is -0.63 at 1.05.
    world.Step(5, 0.1);
    EXPECT_NEAR(follower->TParam(), 1.05f, 1e-5);
    EXPECT_LT(engine::Vector2::Distance(XY(Position()), BezierFollow::Point(p0, p1, p2, p3, 1.05f)), 1e-4f);
    EXPECT_LT(Position().y, 0.0f) << "a little past the end point, along the curve going on down";

    // The route ends at the next end of frame; the object rests there for that frame.
    const engine::Vector3 rest = Position();
    world.Step(1, 0.1);
    EXPECT_EQ(follower->TParam(), 0.0f);
    EXPECT_EQ(Position(), rest);
    // A single route starts over from its beginning.
    world.Step(1, 0.1);
    // The first frame of the new round takes two steps again, as frame 1 did. At 0.30 x is about
    // 2.2, while the resting place was near 9.9.
    EXPECT_NEAR(follower->TParam(), 0.30f, 1e-5);
    EXPECT_LT(Position().x, 5.0f);
}

TEST_F(BezierFollowTest, PlaysTheRoutesInOrderAndOverAgain) {
    Load({kRoute,
          {{20, 0, 0}, {20, 1, 0}, {21, 0, 0}, {21, 1, 0}},
          {{40, 0, 0}, {40, 1, 0}, {41, 0, 0}, {41, 1, 0}}});
    std::vector<int> order;
    // A round takes seven frames, six to pass the end and one at rest, so the fifth entry is due
    // at about frame 29. The limit of 60 only keeps a stuck follower from looping forever.
    for (int frame = 0; frame < 60 && order.size() < 5; ++frame) {
        world.Step(1, 0.1);
        // The routes start at x = 0, 20 and 40 and are at most 10 wide, so the whole-number
        // division by 20 gives the index of the route being played.
        const int area = static_cast<int>(Position().x) / 20;
        if (order.empty() || order.back() != area) order.push_back(area);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(BezierFollowTest, SlowMotionSlowsTheFollower) {
    Load({kRoute});
    engine::Time::SetTimeScale(0.5f);
    world.Step(1, 0.1);
    // Half speed halves both steps of the first frame: 0.075 twice instead of 0.15 twice.
    EXPECT_NEAR(follower->TParam(), 0.15f, 1e-5);
}

TEST_F(BezierFollowTest, ARouteWithTooFewPointsIsSkippedWithOneLogLine) {
    Load({{{0, 0, 0}, {1, 1, 0}}, kRoute});
    // Ten frames are enough for the good route to finish and the short one to come round again, so
    // the single log line also shows that the message is not repeated.
    world.Step(10, 0.1);
    EXPECT_GT(Position().x, 0.5f) << "the good route is played";
    EXPECT_EQ(world.Log().Count("fewer than four control points"), 1);
}

TEST_F(BezierFollowTest, NoRoutesPlayNothing) {
    // An empty list must neither fail nor loop; the object stays at the origin where it was
    // created.
    Load({});
    world.Step(5, 0.1);
    EXPECT_EQ(Position(), engine::Vector3::Zero());
}

TEST_F(BezierFollowTest, SwitchedOffMidwayItStaysStill) {
    Load({kRoute});
    world.Step(2, 0.1);
    // Switching the object off ends the running movement for good. Switching it on again does not
    // resume or restart it, so the position must not change in the five frames that follow.
    follower->gameObject().SetActive(false);
    world.Step();
    follower->gameObject().SetActive(true);
    const engine::Vector3 at = Position();
    world.Step(5, 0.1);
    EXPECT_EQ(Position(), at);
}

TEST(RouteGuide, DrawsTwentySpheresAndBothHandles) {
    GameTest::GameWorld world;
    Route* route = nullptr;
    world.LoadLevel([&] {
        route = &engine::GameObject::Create("Guide").AddComponent<Route>();
        engine::Transform& points = AddRoute("Points", {{0, 0, 3}, {0, 4, 3}, {10, 4, 3}, {10, 0, 3}});
        // The guide takes its points in curve order, with the end point last, unlike the follower,
        // whose routes have the end as the third child.
        for (int i = 0; i < 4; ++i) route->_controlPoints[static_cast<std::size_t>(i)] = points.GetChild(i);
    });
    std::vector<engine::GuideLine> lines = engine::CollectGuides();
    // A sphere is drawn as three circles. The spheres come first in the list, so the two handle
    // lines start at index 20 * perSphere.
    const std::size_t perSphere = 3 * engine::Guides::kCircleSegments;
    ASSERT_EQ(lines.size(), 20 * perSphere + 2);
    for (const auto& l : lines) EXPECT_LE(std::abs(l.from.z), 5.0f + 1e-4f) << "drawn about z = 0";
    EXPECT_EQ(lines[20 * perSphere].from, (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(lines[20 * perSphere].to, (engine::Vector3{0, 4, 0}));
    EXPECT_EQ(lines[20 * perSphere + 1].from, (engine::Vector3{10, 4, 0}));
    EXPECT_EQ(lines[20 * perSphere + 1].to, (engine::Vector3{10, 0, 0}));

    // One missing point of the four is enough to suppress the whole drawing, spheres as well as
    // handles.
    route->_controlPoints[3].Reset();
    EXPECT_TRUE(engine::CollectGuides().empty()) << "an incomplete guide draws nothing";
}

}  // namespace
