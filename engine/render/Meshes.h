#pragma once
// Procedural meshes, centred on their origin (the plane lies in y = 0). Each call builds a new
// mesh; content keeps and shares the ones it uses. Sizes that are not positive and finite, and
// segment counts below the minimum, are logged and replaced by the defaults.

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class Meshes {
public:
    /// A box of `size`, 24 vertices with face normals.
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::One());
    /// A box of `size` whose edges and corners are rounded with `radius` (at most half the
    /// smallest side), `segments` steps per quarter circle (1..16; 1 is a chamfer). Triangles:
    /// 12 (2 segments + 1)^2 with a flat middle on every side, 300 at the default 2.
    static std::shared_ptr<Mesh> RoundedBox(Vector3 size = Vector3::One(), float radius = 0.1f,
                                            int segments = 2);
    /// A UV sphere; `segments` around (3..128), `rings` from pole to pole (2..64).
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 12);
    /// Along y: total `height` (at least 2 * radius, raised to it otherwise), hemispherical ends.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12);
    /// Along y, flat caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
    /// Along y, base at -height/2, apex at +height/2.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 16);
    /// In the xz plane facing +y, `size` in x and z, `subdivisions` squares a side (1..256).
    static std::shared_ptr<Mesh> Plane(Vector2 size = {10.0f, 10.0f}, int subdivisions = 1);
    /// In the xy plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(Vector2 size = {1.0f, 1.0f});
};

}  // namespace engine
