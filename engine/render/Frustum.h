#pragma once
// The six planes of a view-projection matrix (OpenGL clip space), for culling bounding spheres.

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct Frustum {
    struct Plane {
        Vector3 normal;
        float distance = 0;
    };
    Plane planes[6];

    /// Planes of `viewProj`, normals pointing inwards.
    static Frustum FromMatrix(const Matrix4x4& viewProj) {
        Frustum f;
        auto row = [&](int r) {
            return std::array<float, 4>{viewProj.At(r, 0), viewProj.At(r, 1), viewProj.At(r, 2),
                                        viewProj.At(r, 3)};
        };
        const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        const std::array<float, 4> rows[6] = {Add(r3, r0, 1),  Add(r3, r0, -1), Add(r3, r1, 1),
                                              Add(r3, r1, -1), Add(r3, r2, 1),  Add(r3, r2, -1)};
        for (int i = 0; i < 6; ++i) {
            Vector3 n{rows[i][0], rows[i][1], rows[i][2]};
            const float len = n.Magnitude();
            const float inv = len > 0.0f ? 1.0f / len : 0.0f;
            f.planes[i] = {n * inv, rows[i][3] * inv};
        }
        return f;
    }

    /// False only when the sphere lies wholly outside one plane.
    bool Intersects(Vector3 center, float radius) const {
        for (const Plane& p : planes) {
            if (Vector3::Dot(p.normal, center) + p.distance < -radius) return false;
        }
        return true;
    }

private:
    static std::array<float, 4> Add(const std::array<float, 4>& a, const std::array<float, 4>& b, float s) {
        return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]};
    }
};

}  // namespace engine
