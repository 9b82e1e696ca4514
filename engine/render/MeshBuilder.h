#pragma once
// Builds a Mesh from code: vertices and triangles one by one, flat faces, or whole meshes placed
// with a matrix (a parked car of three boxes, a barrel with a band). Triangles are clockwise seen
// from their front.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshBuilder {
public:
    /// Adds a vertex and returns its index.
    std::uint32_t AddVertex(Vector3 position, Vector3 normal);
    /// A triangle of vertices added before, clockwise seen from the front. Indices past the
    /// vertices added so far are refused when the mesh is built.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// A triangle with its own three vertices and its face normal.
    void AddFlatTriangle(Vector3 a, Vector3 b, Vector3 c);
    /// A flat quad a, b, c, d going clockwise seen from the front.
    void AddFlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);
    /// Appends `mesh` moved by `transform` (normals follow, non-uniform scale included; a
    /// mirroring transform keeps faces pointing outwards).
    void Append(const Mesh& mesh, const Matrix4x4& transform = Matrix4x4::Identity());

    /// Turns each triangle so its winding agrees with its vertex normals (for generators that
    /// know their normals but not their winding).
    void OrientByNormals();

    std::size_t VertexCount() const { return m_positions.size(); }
    void Clear();
    /// A new mesh of everything added; nullptr (logged by Mesh) when the data is refused.
    std::shared_ptr<Mesh> Build(const std::string& name) const;

private:
    std::vector<Vector3> m_positions;
    std::vector<Vector3> m_normals;
    std::vector<std::uint32_t> m_indices;
};

}  // namespace engine
