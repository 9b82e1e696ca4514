/*
 * Collects positions, normals and indices in three arrays and turns them into a Mesh. Indices are
 * not checked as they are added; Mesh::SetData judges them in Build. Build passes copies, so the
 * builder keeps its contents and can be extended and built again until Clear.
 */
#include "engine/render/MeshBuilder.h"

#include <utility>

namespace engine {

std::uint32_t MeshBuilder::AddVertex(Vector3 position, Vector3 normal) {
    m_positions.push_back(position);
    m_normals.push_back(normal);
    return std::uint32_t(m_positions.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m_indices.push_back(a);
    m_indices.push_back(b);
    m_indices.push_back(c);
}

void MeshBuilder::AddFlatTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // Clockwise from the front in a left-handed world: (b - a) x (c - a) points out of the front.
    const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    // The three vertices are not shared with other triangles, so the edges stay hard.
    const std::uint32_t i = AddVertex(a, n);
    AddVertex(b, n);
    AddVertex(c, n);
    AddTriangle(i, i + 1, i + 2);
}

void MeshBuilder::AddFlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    // Adds the cross products of both halves, so a slightly bent quad gets a normal between the
    // two, weighted by their areas.
    const Vector3 n = (Vector3::Cross(b - a, c - a) + Vector3::Cross(c - a, d - a)).Normalized();
    const std::uint32_t i = AddVertex(a, n);
    AddVertex(b, n);
    AddVertex(c, n);
    AddVertex(d, n);
    AddTriangle(i, i + 1, i + 2);
    AddTriangle(i, i + 2, i + 3);
}

void MeshBuilder::Append(const Mesh& mesh, const Matrix4x4& transform) {
    // Normals go through the inverse transpose of the linear part.
    const Matrix4x4 inverse = transform.Inverse();
    // Reads the inverse with its indices swapped, which is the transpose. A scale of (2, 1, 1)
    // turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising.
    auto normalOf = [&inverse](Vector3 n) {
        return Vector3{inverse.At(0, 0) * n.x + inverse.At(1, 0) * n.y + inverse.At(2, 0) * n.z,
                       inverse.At(0, 1) * n.x + inverse.At(1, 1) * n.y + inverse.At(2, 1) * n.z,
                       inverse.At(0, 2) * n.x + inverse.At(1, 2) * n.y + inverse.At(2, 2) * n.z}
            .Normalized();
    };
    const Vector3 c0 = transform.MultiplyVector({1, 0, 0});
    const Vector3 c1 = transform.MultiplyVector({0, 1, 0});
    const Vector3 c2 = transform.MultiplyVector({0, 0, 1});
    // The sign of the determinant of the linear part: a scale of (-1, 1, 1) gives -1, and the
    // triangles below then swap two corners to keep their front outside.
    const bool mirrored = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f;

    // Taken before any vertex is added: with 8 vertices present, the mesh's index 0 becomes 8.
    const auto base = std::uint32_t(m_positions.size());
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        AddVertex(transform.MultiplyPoint3x4(mesh.Positions()[i]), normalOf(mesh.Normals()[i]));
    }
    const auto& idx = mesh.Indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (mirrored) {
            AddTriangle(base + idx[t], base + idx[t + 2], base + idx[t + 1]);
        } else {
            AddTriangle(base + idx[t], base + idx[t + 1], base + idx[t + 2]);
        }
    }
}

void MeshBuilder::OrientByNormals() {
    for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        const std::uint32_t a = m_indices[t], b = m_indices[t + 1], c = m_indices[t + 2];
        // A triangle with a bad index is left as it is, for Build to refuse.
        if (a >= m_positions.size() || b >= m_positions.size() || c >= m_positions.size()) continue;
        const Vector3 face = Vector3::Cross(m_positions[b] - m_positions[a], m_positions[c] - m_positions[a]);
        const Vector3 normal = m_normals[a] + m_normals[b] + m_normals[c];
        // Swapping two corners reverses the winding. A zero product, as from a triangle without
        // area, changes nothing.
        if (Vector3::Dot(face, normal) < 0.0f) std::swap(m_indices[t + 1], m_indices[t + 2]);
    }
}

void MeshBuilder::Clear() {
    m_positions.clear();
    m_normals.clear();
    m_indices.clear();
}

std::shared_ptr<Mesh> MeshBuilder::Build(const std::string& name) const {
    auto mesh = std::make_shared<Mesh>(name);
    if (!mesh->SetData(m_positions, m_normals, m_indices)) return nullptr;
    return mesh;
}

}  // namespace engine
