/*
 * Checks what raycasts, sphere overlaps and closest-point calls report about colliders placed at
 * known spots. The Corridor tests share one row of objects along +z and look at hit order, trigger
 * filtering, and transforms moved with or without a step in between. The Queries tests build their
 * own small scenes to check compound bodies, scaling, bounds and shape edits. Results are turned
 * into name lists, so a comparison covers both which colliders were found and their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace test;

namespace {

// Reads the collider of each hit without a null check and keeps the order of the hits, which the
// order checks below depend on.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    out.reserve(hits.size());
    for (const RaycastHit& h : hits) out.push_back(h.collider->Name());
    return out;
}

std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    out.reserve(colliders.size());
    for (const Collider* c : colliders) out.push_back(c->Name());
    return out;
}

/// Along +z from the origin: a crate, a trigger, a wall with a body, a far wall; made in a
/// shuffled order so the hit order cannot come from creation order.
struct Corridor : ::testing::Test {
    // Members are initialised in declaration order, so the engine has to come first: the objects
    // below are created while it is alive. It is also destroyed last.
    Engine e;
    GameObject& far = Box("far", {0, 0, 9}, {4, 4, 1});
    GameObject& zone = Box("zone", {0, 0, 4}, {1, 1, 1}, true);
    GameObject& crate = Box("crate", {0, 0, 2}, {1, 1, 1});
    GameObject& door = Box("door", {0, 0, 6}, {2, 2, 0.5f});
    // Must stay below door, whose reference it uses. The door is the one object in the row with a
    // rigid body.
    Rigidbody& doorBody = Body(door, true);
};

}  // namespace

TEST_F(Corridor, RaycastAllReturnsEveryHitNearestFirst) {
    // The direction has length 2 on purpose: distances must still come out in world units, not in
    // multiples of the direction.
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 2}, 100.0f);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"crate", "zone", "door", "far"}));
    // Front faces are the centre minus half the depth: crate 2 - 0.5, zone 4 - 0.5, door 6 - 0.25,
    // far 9 - 0.5.
    const float distances[] = {1.5f, 3.5f, 5.75f, 8.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, distances[i], 1e-3f) << hits[i].collider->Name();
        EXPECT_NEAR(hits[i].point.z, distances[i], 1e-3f);
        EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-3f) << "faces the ray";
    }
    EXPECT_EQ(hits[2].rigidbody, &doorBody);
    EXPECT_EQ(hits[0].rigidbody, nullptr);
}

// A limit of 4 keeps the zone, whose face is at 3.5, and drops the door at 5.75. The single-hit
// rays start at z = 3, past the crate's back face at 2.5, so the zone comes first; with triggers
// ignored it is the door, 5.75 - 3 = 2.75 away.
TEST_F(Corridor, TriggersCanBeSkippedAndDistanceCuts) {
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, QueryTriggers::Ignore)),
              (std::vector<std::string>{"crate", "door", "far"}));
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f)),
              (std::vector<std::string>{"crate", "zone"}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "zone");
    ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {0, 0, 1}, hit, 100.0f, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->Name(), "door");
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));
}

// The origin is the crate's centre. The crate is left out altogether, not reported at distance 0.
TEST_F(Corridor, ARayStartingInsideAColliderDoesNotReportIt) {
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 2}, {0, 0, 1}, 100.0f)),
              (std::vector<std::string>{"zone", "door", "far"}));
}

// No step runs between the moves and the rays, so the query itself has to pick up the new poses.
// The door now spans x 9 to 11 and leaves the ray; the crate spans z 7 to 8, which puts it between
// the zone and the far wall.
TEST_F(Corridor, QueriesSeeTransformsMovedSinceTheLastStep) {
    Step(e);
    door.transform().SetPosition({10, 0, 6});     // kinematic: follows its transform
    crate.transform().SetPosition({0, 0, 7.5f});  // scenery moved by game code
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f)),
              (std::vector<std::string>{"zone", "crate", "far"}));
    // Added this frame, before any step.
    Sphere("ball", {0, 0, 1}, 0.25f);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f)).front(), "ball");
}

TEST_F(Corridor, SceneryAndTriggersFollowTheirParentsBetweenQueriesAndSteps) {
    // Parents moved by game code: nothing on the collider's own transform changes, and the world
    // must still see it, whether a query or a step comes next.
    GameObject& cart = GameObject::Create("cart");
    // Two links, cart then rack, so that a change has to be noticed through a grandparent as well
    // as a direct parent.
    GameObject& rack = GameObject::Create("rack", &cart.transform());
    crate.transform().SetParent(&rack.transform());
    zone.transform().SetParent(&rack.transform());
    Step(e);
    std::vector<RaycastHit> hits;
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"crate", "zone", "door", "far"}));

    cart.transform().SetPosition({0, 5, 0});  // both out of the ray
    // The same vector is passed in again, so the call must replace the earlier four hits rather
    // than append to them.
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"door", "far"}));
    Step(e);
    // The cart stays at y = 5, and the rack's local -5 brings the children back to world y = 0.
    rack.transform().SetLocalPosition({0, -5, 0});  // back, through the middle link
    Step(e);
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"crate", "zone", "door", "far"}));
    rack.transform().SetLocalScale({3, 3, 1});  // crate and zone 3 wide now: a ray off to the side meets them
    // At x = 1.2 the ray meets the crate and zone, now 1.5 wide to each side, and the far wall,
    // which reaches 2. It passes the door, which reaches 1.
    Physics::RaycastAll({1.2f, 0, 0}, {0, 0, 1}, hits, 100.0f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"crate", "zone", "far"}));

    std::vector<Collider*> found{nullptr, nullptr};  // emptied first
    Physics::OverlapSphere({1.2f, 0, 4}, 0.1f, found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"zone"}));
}

// A zero direction and a NaN origin are expected to log one line each. The negative distance is
// tried after the count, so only its empty result is checked.
TEST_F(Corridor, BadRaysReturnNothingWithALogLine) {
    LogCapture capture;
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}, 10.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, NAN, 0}, {0, 0, 1}, 10.0f).empty());
    EXPECT_EQ(capture.Count("Physics::RaycastAll"), 2) << capture.Text();
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, -1.0f).empty());
}

TEST(Queries, CompoundPartsAndScaleAreSeenAsTheyAre) {
    Engine e;
    // A body made of two boxes on child objects, scaled up by its root.
    GameObject& root = GameObject::Create("cart");
    root.transform().SetLocalScale({2, 2, 2});
    Body(root, false).SetUseGravity(false);
    // The helper places the child in world space, so it sits at x = -2 despite the root's scale,
    // while its size of 1 becomes 2 units.
    Box("left", {-2, 0, 0}, {1, 1, 1}, false, &root.transform());
    Box("right", {2, 0, 0}, {1, 1, 1}, false, &root.transform());
    // The right box is 2 units tall around y = 0, so its top is at 1 and a ray from y = 5 travels
    // 4.
    auto hits = Physics::RaycastAll({2, 5, 0}, {0, -1, 0}, 10.0f);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"right"}));
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-3f) << "the box is two units tall";
    EXPECT_EQ(hits[0].rigidbody, root.GetComponent<Rigidbody>());
    // A sphere scaled non-uniformly takes its largest axis.
    GameObject& ball = Sphere("ball", {0, 10, 0}, 0.5f);
    ball.transform().SetLocalScale({1, 3, 1});
    auto down = Physics::RaycastAll({0, 20, 0}, {0, -1, 0}, 20.0f);
    ASSERT_FALSE(down.empty());
    // The radius becomes 0.5 * 3 = 1.5, so the top is at 11.5 and the ray from 20 travels 8.5.
    EXPECT_NEAR(down[0].distance, 8.5f, 1e-3f);
}

// With a radius of 0.8 the wall is reached at z = 0.7, the pickup at x = 0.5 and the crate at x =
// -0.55, while the far sphere begins at 4.5. The expected names follow creation order, not
// distance.
TEST(Queries, OverlapSphereFindsSolidsAndTriggers) {
    Engine e;
    Box("wall", {0, 0, 1.2f}, {4, 4, 1});
    Sphere("pickup", {1, 0, 0}, 0.5f, true);
    GameObject& crate = Box("crate", {-0.8f, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(crate, false).SetUseGravity(false);
    Sphere("far", {5, 0, 0}, 0.5f, true);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.8f)),
              (std::vector<std::string>{"wall", "pickup", "crate"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.8f, QueryTriggers::Ignore)),
              (std::vector<std::string>{"wall", "crate"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, -3}, 0.5f).empty());
    // Inside a collider counts.
    EXPECT_EQ(Names(Physics::OverlapSphere({1, 0, 0}, 0.01f)), (std::vector<std::string>{"pickup"}));
    LogCapture capture;
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
    EXPECT_TRUE(capture.Contains("OverlapSphere"));
}

TEST(Queries, BoundsAndClosestPoint) {
    Engine e;
    GameObject& o = Box("box", {1, 2, 3}, {2, 4, 6});
    // Extents are half sizes after scaling: 2 * 0.5 / 2 = 0.5 along x and 6 * 0.5 / 2 = 1.5 along
    // z.
    o.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Collider& box = ColliderOf(o);
    auto b = box.Bounds();
    EXPECT_EQ(b.center, Vector3(1, 2, 3));
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.5f, 1e-4f);
    EXPECT_EQ(box.ClosestPoint({1, 2, 3.5f}), Vector3(1, 2, 3.5f)) << "inside";
    EXPECT_EQ(box.ClosestPoint({10, 2, 3}), Vector3(1.5f, 2, 3));
    GameObject& c = GameObject::Create("capsule");
    auto& capsule = c.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    // Direction 2 is the z axis. The height of 3 includes the round ends, so the tip is at z = 1.5
    // and the straight part runs from -1 to 1; a point beside it at z = 0.5 maps to the side wall
    // at x = 0.5.
    capsule.SetDirection(2);
    EXPECT_EQ(capsule.ClosestPoint({0, 0, 10}), Vector3(0, 0, 1.5f));
    EXPECT_EQ(capsule.ClosestPoint({2, 0, 0.5f}), Vector3(0.5f, 0, 0.5f));
    EXPECT_NEAR(capsule.Bounds().extents.z, 1.5f, 1e-4f);
}

// Each edit is followed by a new ray with no step between. From y = 10 the top of the ball is at
// 0.5, then 1, then 3 once scaled. Moving the centre up by 1 local unit adds 3 world units, so the
// top is at 6 and the distance 4.
TEST(Queries, ShapesFollowSizeAndScaleChanges) {
    Engine e;
    GameObject& o = Sphere("ball", {0, 0, 0}, 0.5f);
    auto distance = [] {
        RaycastHit hit;
        // A miss gives -1, which none of the expected distances is near, so it fails the check
        // instead of reusing a stale value.
        return Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 9.5f, 1e-3f);
    o.GetComponent<SphereCollider>()->SetRadius(1.0f);
    EXPECT_NEAR(distance(), 9.0f, 1e-3f);
    o.transform().SetLocalScale({3, 3, 3});
    EXPECT_NEAR(distance(), 7.0f, 1e-3f);
    o.GetComponent<SphereCollider>()->SetCenter({0, 1, 0});
    EXPECT_NEAR(distance(), 4.0f, 1e-3f) << "the centre scales with the object";
}
