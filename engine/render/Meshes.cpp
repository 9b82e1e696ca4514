/*
 * Generates the basic shapes, centred on the origin. Each one first swaps unusable arguments for
 * logged fallbacks, then fills a MeshBuilder with vertices whose normals come from the shape's
 * formula. Except for Quad, triangles are added without care for their winding, and
 * OrientByNormals turns them before Build, so a wrong normal would also turn faces inside out.
 * Round shapes repeat the first vertex of a ring at its end, which is why a ring has segments + 1
 * vertices.
 */
#include "engine/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"

namespace engine {
namespace {

float CheckSize(const char* what, const char* field, float value, float fallback) {
    // Zero, negative, infinite and NaN values all fall through to the fallback.
    if (std::isfinite(value) && value > 0.0f) return value;
    Log::Error("{} mesh: {} {} is not a positive size; using {}", what, field, value, fallback);
    return fallback;
}

Vector3 CheckSize(const char* what, Vector3 size) {
    // The axes are judged one by one: {2, 0, 3} becomes {2, 1, 3}.
    return {CheckSize(what, "size.x", size.x, 1.0f), CheckSize(what, "size.y", size.y, 1.0f),
            CheckSize(what, "size.z", size.z, 1.0f)};
}

int CheckCount(const char* what, const char* field, int value, int lo, int hi, int fallback) {
    // A value out of range takes the fallback, not the nearest limit: a sphere asked for 200
    // segments gets 16, not 128.
    if (value >= lo && value <= hi) return value;
    Log::Error("{} mesh: {} {} is outside {}..{}; using {}", what, field, value, lo, hi, fallback);
    return fallback;
}

// A grid of (cols + 1) x (rows + 1) vertices, quads split into two triangles; winding is fixed
// afterwards from the normals.
void GridTriangles(MeshBuilder& b, std::uint32_t first, int cols, int rows) {
    const auto stride = std::uint32_t(cols + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Expects the vertices row by row from `first`. With cols = 2 the stride is 3, so row
            // 1, column 0 starts at first + 3 and uses offsets 3, 4, 7 and 3, 7, 6.
            const std::uint32_t i = first + std::uint32_t(r) * stride + std::uint32_t(c);
            b.AddTriangle(i, i + 1, i + stride + 1);
            b.AddTriangle(i, i + stride + 1, i + stride);
        }
    }
}

// Rings of a sphere of `radius` from the top pole, split at the equator by `halfGap` up and down
// (a capsule when halfGap > 0).
std::shared_ptr<Mesh> RoundShape(const char* name, float radius, float halfGap, int segments, int rings) {
    MeshBuilder b;
    // Rounds an odd count down so that a ring falls on the equator: 7 rings give half = 3 and six
    // bands.
    const int half = std::max(1, rings / 2);
    // Rings 0..half on the top half, then half..2*half again on the bottom half (the equator ring
    // appears twice when there is a gap, making the cylinder between them).
    std::vector<std::pair<float, float>> ringAngles;  // polar angle, y offset
    for (int r = 0; r <= half; ++r) ringAngles.emplace_back(float(r) / float(2 * half) * Mathf::kPi, halfGap);
    // With half = 2 the angles are 0, 45, 90, 135 and 180 degrees; a gap starts this loop one step
    // earlier, which repeats 90 with the lower offset.
    for (int r = halfGap > 0.0f ? half : half + 1; r <= 2 * half; ++r) {
        ringAngles.emplace_back(float(r) / float(2 * half) * Mathf::kPi, -halfGap);
    }
    const std::uint32_t first = std::uint32_t(b.VertexCount());
    for (auto [theta, offset] : ringAngles) {
        for (int s = 0; s <= segments; ++s) {
            const float phi = float(s) / float(segments) * 2.0f * Mathf::kPi;
            // The unit direction from the centre serves as the normal and, times the radius, as
            // the position; the offset moves only the position, so both equator rings of a capsule
            // have horizontal normals.
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi)};
            b.AddVertex(n * radius + Vector3(0, offset, 0), n);
        }
    }
    const auto stride = std::uint32_t(segments + 1);
    const int ringCount = int(ringAngles.size());
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i = first + std::uint32_t(r) * stride + std::uint32_t(s);
            // The pole rings collapse to a point: one triangle per quad there.
            if (r != 0) b.AddTriangle(i, i + 1, i + stride + 1);
            // In the last band both lower corners lie on the bottom pole, so this triangle would
            // have no area; in the first band the same holds for the one above.
            if (r + 2 != ringCount) b.AddTriangle(i, i + stride + 1, i + stride);
        }
    }
    b.OrientByNormals();
    return b.Build(name);
}

float AxisValue(Vector3 v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A disc cap at height y facing `up` (+1 or -1).
void Cap(MeshBuilder& b, float radius, float y, float up, int segments) {
    const Vector3 n{0, up, 0};
    // The cap has its own rim vertices, since the side's normals point another way and sharing
    // them would round off the edge.
    const std::uint32_t centre = b.AddVertex({0, y, 0}, n);
    for (int s = 0; s <= segments; ++s) {
        const float phi = float(s) / float(segments) * 2.0f * Mathf::kPi;
        b.AddVertex({std::cos(phi) * radius, y, std::sin(phi) * radius}, n);
    }
    for (int s = 0; s < segments; ++s) {
        // The rim starts at centre + 1, and the last triangle ends on the repeated rim vertex, so
        // no wrap-around is needed.
        b.AddTriangle(centre, centre + 1 + std::uint32_t(s), centre + 2 + std::uint32_t(s));
    }
}

}  // namespace

std::shared_ptr<Mesh> Meshes::Box(Vector3 size) {
    size = CheckSize("box", size);
    MeshBuilder b;
    const Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vector3 n = axes[axis] * sign;
            // The other two axes in cyclic order: for y, u is z and v is x.
            const Vector3 u = axes[(axis + 1) % 3];
            const Vector3 v = axes[(axis + 2) % 3];
            const Vector3 c = Vector3::Scale(n, h);
            const Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
            // Four vertices per face, 24 in all, so that each corner can have three different
            // normals.
            const std::uint32_t i = b.AddVertex(c - du - dv, n);
            b.AddVertex(c + du - dv, n);
            b.AddVertex(c + du + dv, n);
            b.AddVertex(c - du + dv, n);
            b.AddTriangle(i, i + 1, i + 2);
            b.AddTriangle(i, i + 2, i + 3);
        }
    }
    // The corner order suits the faces on the positive side; the three with sign -1 are turned
    // here.
    b.OrientByNormals();
    return b.Build("box");
}

std::shared_ptr<Mesh> Meshes::RoundedBox(Vector3 size, float radius, int segments) {
    size = CheckSize("rounded box", size);
    segments = CheckCount("rounded box", "segments", segments, 1, 16, 2);
    const Vector3 h = size * 0.5f;
    const float maxRadius = std::min({h.x, h.y, h.z});
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error("rounded box mesh: radius {} is not a size; using a square box", radius);
        radius = 0.0f;
    }
    // A larger radius would make the flat part negative: size {2, 1, 4} allows at most 0.5.
    radius = std::min(radius, maxRadius);
    // With no radius the normals below would come from a zero vector, so the square box is built
    // instead.
    if (radius <= 0.0f) return Box(size);

    // Grid coordinates along one half-extent: the flat middle once, then `segments` steps around
    // the quarter circle at each end, so the curve gets even angular samples.
    auto coords = [&](float halfExtent) {
        std::vector<float> out;
        // A half-extent of 1 with radius 0.25 and 2 segments gives -1, -0.927, -0.75, 0.75, 0.927
        // and 1.
        const float inner = halfExtent - radius;
        for (int k = 0; k <= segments; ++k) {
            out.push_back(-inner - radius * std::cos(float(k) / float(segments) * Mathf::kPi * 0.5f));
        }
        for (int k = segments; k >= 0; --k) {
            const float v = inner + radius * std::cos(float(k) / float(segments) * Mathf::kPi * 0.5f);
            if (inner > 1e-6f || k != segments) out.push_back(v);  // no doubled point without a flat part
        }
        return out;
    };
    const std::vector<float> cx = coords(h.x), cy = coords(h.y), cz = coords(h.z);
    const std::vector<float>* lists[3] = {&cx, &cy, &cz};
    // Half-extents of the box left when the radius is taken off every side; the rounded surface
    // lies one radius outside it.
    const Vector3 inner = h - Vector3(radius, radius, radius);

    MeshBuilder b;
    for (int axis = 0; axis < 3; ++axis) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        const std::vector<float>& us = *lists[ua];
        const std::vector<float>& vs = *lists[va];
        for (float sign : {1.0f, -1.0f}) {
            // Neighbouring faces repeat the vertices of their shared edge. Both use the same
            // coordinate lists, so positions and normals match there and the shading runs on
            // smoothly.
            const std::uint32_t first = std::uint32_t(b.VertexCount());
            for (float v : vs) {
                for (float u : us) {
                    float p[3];
                    p[axis] = sign * AxisValue(h, axis);
                    p[ua] = u;
                    p[va] = v;
                    const Vector3 onBox{p[0], p[1], p[2]};
                    // The nearest point of the inner box. On the flat part it differs from onBox
                    // only along the face's axis, so the vertex stays where it is. At a corner
                    // with h = 1 and radius 0.25, (1, 1, 1) has its core at 0.75 and moves in to
                    // about 0.894 on each axis.
                    const Vector3 core{Mathf::Clamp(onBox.x, -inner.x, inner.x),
                                       Mathf::Clamp(onBox.y, -inner.y, inner.y),
                                       Mathf::Clamp(onBox.z, -inner.z, inner.z)};
                    const Vector3 n = (onBox - core).Normalized();
                    b.AddVertex(core + n * radius, n);
                }
            }
            GridTriangles(b, first, int(us.size()) - 1, int(vs.size()) - 1);
        }
    }
    b.OrientByNormals();
    return b.Build("rounded box");
}

std::shared_ptr<Mesh> Meshes::Sphere(float radius, int segments, int rings) {
    radius = CheckSize("sphere", "radius", radius, 0.5f);
    segments = CheckCount("sphere", "segments", segments, 3, 128, 16);
    rings = CheckCount("sphere", "rings", rings, 2, 64, 12);
    // Without a gap there is one equator ring; the fallback counts of 16 and 12 make 13 rings of
    // 17 vertices.
    return RoundShape("sphere", radius, 0.0f, segments, rings);
}

std::shared_ptr<Mesh> Meshes::Capsule(float radius, float height, int segments) {
    radius = CheckSize("capsule", "radius", radius, 0.5f);
    height = CheckSize("capsule", "height", height, 2.0f);
    segments = CheckCount("capsule", "segments", segments, 3, 128, 12);
    // The height includes both round ends: radius 0.5 and height 2 give 0.5, reaching y = 1. A
    // height below twice the radius gives a plain sphere of that radius.
    const float halfGap = std::max(0.0f, height * 0.5f - radius);
    // Rounded down to even, with at least 4: 13 segments give 12 rings, 3 give 4.
    const int rings = std::max(4, segments / 2 * 2);
    return RoundShape("capsule", radius, halfGap, segments, rings);
}

std::shared_ptr<Mesh> Meshes::Cylinder(float radius, float height, int segments) {
    radius = CheckSize("cylinder", "radius", radius, 0.5f);
    height = CheckSize("cylinder", "height", height, 1.0f);
    segments = CheckCount("cylinder", "segments", segments, 3, 128, 16);
    MeshBuilder b;
    const float hy = height * 0.5f;
    const std::uint32_t first = std::uint32_t(b.VertexCount());
    // The two circles form the rows of a grid one quad high, top row first.
    for (float y : {hy, -hy}) {
        for (int s = 0; s <= segments; ++s) {
            const float phi = float(s) / float(segments) * 2.0f * Mathf::kPi;
            const Vector3 n{std::cos(phi), 0, std::sin(phi)};
            b.AddVertex(n * radius + Vector3(0, y, 0), n);
        }
    }
    GridTriangles(b, first, segments, 1);
    Cap(b, radius, hy, 1.0f, segments);
    Cap(b, radius, -hy, -1.0f, segments);
    b.OrientByNormals();
    return b.Build("cylinder");
}

std::shared_ptr<Mesh> Meshes::Cone(float radius, float height, int segments) {
    radius = CheckSize("cone", "radius", radius, 0.5f);
    height = CheckSize("cone", "height", height, 1.0f);
    segments = CheckCount("cone", "segments", segments, 3, 128, 16);
    MeshBuilder b;
    const float hy = height * 0.5f;
    auto sideNormal = [&](float phi) {
        // The side drops by height while it moves out by radius, so (height, radius) is at right
        // angles to it. Radius 0.5 and height 1 give about 0.894 outwards and 0.447 up.
        return Vector3{std::cos(phi) * height, radius, std::sin(phi) * height}.Normalized();
    };
    for (int s = 0; s < segments; ++s) {
        const float p0 = float(s) / float(segments) * 2.0f * Mathf::kPi;
        const float p1 = float(s + 1) / float(segments) * 2.0f * Mathf::kPi;
        // No single normal suits the tip all the way round, so each segment has its own apex
        // vertex, with the normal of its middle angle.
        const std::uint32_t apex = b.AddVertex({0, hy, 0}, sideNormal((p0 + p1) * 0.5f));
        const std::uint32_t a =
            b.AddVertex({std::cos(p0) * radius, -hy, std::sin(p0) * radius}, sideNormal(p0));
        const std::uint32_t c =
            b.AddVertex({std::cos(p1) * radius, -hy, std::sin(p1) * radius}, sideNormal(p1));
        b.AddTriangle(apex, a, c);
    }
    Cap(b, radius, -hy, -1.0f, segments);
    b.OrientByNormals();
    return b.Build("cone");
}

std::shared_ptr<Mesh> Meshes::Plane(Vector2 size, int subdivisions) {
    // size.y is the extent along z.
    size = {CheckSize("plane", "size.x", size.x, 10.0f), CheckSize("plane", "size.y", size.y, 10.0f)};
    subdivisions = CheckCount("plane", "subdivisions", subdivisions, 1, 256, 1);
    MeshBuilder b;
    for (int r = 0; r <= subdivisions; ++r) {
        for (int c = 0; c <= subdivisions; ++c) {
            // Runs from minus half to plus half the size: 2 subdivisions of a width of 10 give -5,
            // 0 and 5.
            const float x = (float(c) / float(subdivisions) - 0.5f) * size.x;
            const float z = (float(r) / float(subdivisions) - 0.5f) * size.y;
            b.AddVertex({x, 0, z}, Vector3::Up());
        }
    }
    GridTriangles(b, 0, subdivisions, subdivisions);
    // The normals point up, so the front ends up on the upper side.
    b.OrientByNormals();
    return b.Build("plane");
}

std::shared_ptr<Mesh> Meshes::Quad(Vector2 size) {
    size = {CheckSize("quad", "size.x", size.x, 1.0f), CheckSize("quad", "size.y", size.y, 1.0f)};
    MeshBuilder b;
    // The quad lies in the xy plane and its corner order already sets the normal to -z, so nothing
    // has to be turned afterwards.
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    // Seen from -z: bottom left, top left, top right, bottom right is clockwise.
    b.AddFlatQuad({-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0});
    return b.Build("quad");
}

}  // namespace engine
