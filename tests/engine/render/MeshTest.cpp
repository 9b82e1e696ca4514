/*
 * Checks generated and hand-made geometry on the CPU. ExpectClosedAndOutward is the shared judge
 * of solids: it tests the direction of the faces and pairs up the edges, and the solid, fallback
 * and MeshBuilder tests all pass their meshes through it. Flat shapes are open, so they get their
 * own facing test. The remaining tests cover outline normals and the rule that a refused SetData
 * leaves the mesh as it was.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"

namespace engine {
namespace {

// Every triangle of a convex closed shape must face away from its centre (front faces clockwise
// seen from outside, so the face normal from the winding points out) and agree with its vertex
// normals; and the surface must be closed: each edge shared by exactly two triangles, once each
// way, when vertices at one place count as one.
void ExpectClosedAndOutward(const Mesh& mesh, const std::string& what) {
    // An ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_FALSE(mesh.Empty()) << what;
    const auto& p = mesh.Positions();
    const auto& n = mesh.Normals();
    const auto& idx = mesh.Indices();
    const Vector3 centre = mesh.BoundsCenter();
    // Rounds a position to steps of 0.0001, so 0.5 becomes 5000. Vertices that differ only in
    // their normals, as at a box's hard edges, then get the same key and their edges can be
    // matched.
    auto key = [&](std::uint32_t i) {
        return std::make_tuple(std::lround(p[i].x * 1e4f), std::lround(p[i].y * 1e4f),
                               std::lround(p[i].z * 1e4f));
    };
    std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        const Vector3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        const Vector3 face = Vector3::Cross(b - a, c - a);
        // The squared length of the cross product is (2 * area)², so this skips triangles of an
        // area below about 5e-7. They have no usable direction, and their edges stay out of the
        // map too.
        if (face.SqrMagnitude() < 1e-12f) continue;  // a pole's degenerate sliver
        const Vector3 mid = (a + b + c) / 3.0f;
        // The centre of the bounds stands in for the inside of the shape, which is why the helper
        // suits convex shapes only.
        EXPECT_GT(Vector3::Dot(face, mid - centre), 0.0f)
            << what << ": triangle " << t / 3 << " faces inwards";
        EXPECT_GT(Vector3::Dot(face, n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]]), 0.0f)
            << what << ": triangle " << t / 3 << " winds against its normals";
        for (int e = 0; e < 3; ++e) {
            // The modulo closes the loop: corner pairs 0-1, 1-2 and 2-0. The edges keep their
            // direction, so two neighbours wound the same way would both add the same entry and
            // give it a count of 2.
            const auto from = key(idx[t + std::size_t(e)]), to = key(idx[t + std::size_t((e + 1) % 3)]);
            // Two corners at one place make an edge without length, which has no partner to look
            // for.
            if (from != to) ++edges[{from, to}];
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // A hole leaves a directed edge without its reverse, and a doubled face pushes a count
        // above 1. Both are counted here rather than reported one by one, so a bad mesh gives one
        // failure.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++open;
    }
    EXPECT_EQ(open, 0) << what << ": edges not shared by exactly two opposite triangles";
}

TEST(MeshesTest, ProceduralSolidsAreClosedAndFaceOutwards) {
    struct Case {
        const char* name;
        // A function rather than a finished mesh, so each shape is made inside the loop, next to
        // the checks that name it.
        std::function<std::shared_ptr<Mesh>()> make;
        Vector3 extent;  // expected bounds size
    };
    const Case cases[] = {
        {"box",
         [] {
             return Meshes::Box({1, 2, 3});
         },
         {1, 2, 3}},
        {"rounded box",
         [] {
             return Meshes::RoundedBox({2, 1, 1}, 0.2f, 3);
         },
         {2, 1, 1}},
        {"rounded box, radius at the limit",
         [] {
             // The radius is half of each side, so the rounding uses up the whole box, yet the
             // size must stay 1.
             return Meshes::RoundedBox({1, 1, 1}, 0.5f, 4);
         },
         {1, 1, 1}},
        {"sphere", [] { return Meshes::Sphere(0.5f, 12, 8); }, {1, 1, 1}},
        {"capsule", [] { return Meshes::Capsule(0.3f, 1.8f, 12); }, {0.6f, 1.8f, 0.6f}},
        {"capsule shorter than its ends", [] { return Meshes::Capsule(0.5f, 0.5f, 8); }, {1, 1, 1}},
        {"cylinder", [] { return Meshes::Cylinder(0.5f, 2.0f, 12); }, {1, 2, 1}},
        {"cone", [] { return Meshes::Cone(0.5f, 1.0f, 12); }, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Mesh> mesh = c.make();
        ASSERT_TRUE(mesh) << c.name;
        ExpectClosedAndOutward(*mesh, c.name);
        const Vector3 size = mesh->BoundsMax() - mesh->BoundsMin();
        // The capsule shorter than its ends asks for a height of 0.5 with a radius of 0.5. Its two
        // round ends alone need 1, and that is the height expected.
        EXPECT_NEAR(size.x, c.extent.x, 0.02f) << c.name;
        EXPECT_NEAR(size.y, c.extent.y, 0.02f) << c.name;
        EXPECT_NEAR(size.z, c.extent.z, 0.02f) << c.name;
        EXPECT_LT(Vector3::Distance(mesh->BoundsCenter(), Vector3::Zero()), 1e-4f) << c.name;
    }
}

TEST(MeshesTest, FlatShapesFaceTheirSide) {
    // The plane faces up and the quad faces a camera looking along +z (towards -z).
    for (const auto& [mesh, facing] : {std::pair{Meshes::Plane({4, 4}, 3), Vector3::Up()},
                                       std::pair{Meshes::Quad({2, 1}), Vector3::Back()}}) {
        const auto& p = mesh->Positions();
        const auto& idx = mesh->Indices();
        // Without triangles the loop below would check nothing and pass.
        ASSERT_FALSE(idx.empty());
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            const Vector3 face =
                Vector3::Cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]).Normalized();
            EXPECT_TRUE(face == facing) << mesh->Name() << " triangle " << t / 3;
        }
    }
    // 3 x 3 cells of two triangles each make 18.
    EXPECT_EQ(Meshes::Plane({4, 4}, 3)->TriangleCount(), 18u);
}

TEST(MeshesTest, OutlineNormalsAverageHardEdges) {
    // A box corner has three vertices, one per face; they share one diagonal outline normal, so
    // the widened outline stays closed over the corner.
    std::shared_ptr<Mesh> box = Meshes::Box();
    int corners = 0;
    for (std::size_t i = 0; i < box->VertexCount(); ++i) {
        const Vector3 p = box->Positions()[i];
        if (!(p == Vector3(0.5f, 0.5f, 0.5f))) continue;
        ++corners;
        EXPECT_TRUE(box->OutlineNormals()[i] == Vector3(1, 1, 1).Normalized());
        // A unit normal along one axis gives 1 here; an averaged normal would give the square root
        // of 3, about 1.73.
        EXPECT_NEAR(Vector3::Dot(box->Normals()[i], Vector3(1, 1, 1)), 1.0f, 1e-5f);  // still a face normal
    }
    EXPECT_EQ(corners, 3);
}

TEST(MeshesTest, BadSizesFallBackWithALogLine) {
    LogCapture log;
    std::shared_ptr<Mesh> box = Meshes::Box({-1, 2, std::nanf("")});
    const Vector3 size = box->BoundsMax() - box->BoundsMin();
    // Only the bad sizes are replaced, each by 1; the valid 2 is kept.
    EXPECT_TRUE(size == Vector3(1, 2, 1));
    EXPECT_TRUE(log.Contains("size.x")) << log.Text();
    EXPECT_TRUE(log.Contains("size.z")) << log.Text();
    log.Clear();
    // Two segments and one ring cannot enclose a volume, so both counts have to be replaced for
    // the closed-surface check below to hold.
    std::shared_ptr<Mesh> sphere = Meshes::Sphere(0.5f, 2, 1);
    EXPECT_TRUE(log.Contains("segments")) << log.Text();
    EXPECT_TRUE(log.Contains("rings")) << log.Text();
    ExpectClosedAndOutward(*sphere, "sphere from defaults");
}

TEST(MeshTest, RefusesBadGeometryAndKeepsWhatItHad) {
    Mesh mesh("tri");
    // The first normal has length 2 on purpose, to show that SetData scales it to 1.
    ASSERT_TRUE(
        mesh.SetData({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, -2}, {0, 0, -1}, {0, 0, -1}}, {0, 1, 2}));
    EXPECT_EQ(mesh.Version(), 1u);
    EXPECT_NEAR(mesh.Normals()[0].Magnitude(), 1.0f, 1e-6f);  // normalised on the way in

    struct Case {
        const char* what;
        std::vector<Vector3> positions, normals;
        std::vector<std::uint32_t> indices;
        const char* logged;
    };
    // Each case breaks one rule and leaves the others intact, so the logged word shows which check
    // refused it.
    const Case cases[] = {
        {"normal count", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}}, {0, 1, 2}, "normals"},
        {"partial triangle",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {0, 1},
         "whole number"},
        {"index past the end",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {0, 1, 3},
         "past"},
        {"not finite",
         {{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {0, 1, 2},
         "not finite"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(mesh.SetData(c.positions, c.normals, c.indices)) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        // Checked after every case on the same mesh: a refusal must neither store part of the new
        // data nor raise the version.
        EXPECT_EQ(mesh.VertexCount(), 3u) << c.what;
        EXPECT_EQ(mesh.Version(), 1u) << c.what;
    }
    // A copy is a different mesh for batching.
    Mesh copy(mesh);
    EXPECT_NE(copy.Id(), mesh.Id());
    EXPECT_EQ(copy.Indices(), mesh.Indices());
}

TEST(MeshBuilderTest, AppendMovesPartsAndMirroringKeepsThemOutward) {
    // A car of boxes: the parts land where the matrix puts them, still closed and outward.
    std::shared_ptr<Mesh> part = Meshes::Box();
    MeshBuilder b;
    b.Append(*part, Matrix4x4::TRS({3, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 1, 1}));
    std::shared_ptr<Mesh> moved = b.Build("moved");
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->BoundsCenter() == Vector3(3, 0, 0));
    // The scale applies first, making the box 2 long in x; the quarter turn about y then lays that
    // length along z, and the move comes last.
    EXPECT_NEAR(moved->BoundsMax().z - moved->BoundsMin().z, 2.0f, 1e-4f);  // the long side turned to z
    ExpectClosedAndOutward(*moved, "rotated and scaled box");

    b.Clear();
    // Scaling x by -1 mirrors the box, which turns the winding of every triangle inside out. The
    // check below can pass only if Append also reverses the order of the corners.
    b.Append(*part, Matrix4x4::TRS({0, 0, 0}, Quaternion::Identity(), {-1, 1, 1}));
    ExpectClosedAndOutward(*b.Build("mirrored"), "mirrored box");

    b.Clear();
    b.AddFlatTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    // The flat triangle supplied vertices 0 to 2. The capture starts after this call, so the
    // message looked for below has to come from Build, which returns null instead of a mesh.
    b.AddTriangle(0, 1, 7);  // no vertex 7
    LogCapture log;
    EXPECT_EQ(b.Build("broken"), nullptr);
    EXPECT_TRUE(log.Contains("past")) << log.Text();
}

}  // namespace
}  // namespace engine
