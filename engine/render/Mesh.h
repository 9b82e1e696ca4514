#pragma once
// Triangle geometry on the CPU: positions, normals and indices, front faces clockwise seen from
// outside (the engine is left-handed). Shared between renderers through std::shared_ptr; the
// renderer uploads it on first use and again after each change (Version()).
//
// Besides the normals used for lighting, a mesh keeps outline normals: at every position the
// average of the normals of all vertices there, so an outline pushed out along them stays closed
// over hard edges.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh {
public:
    /// An empty mesh; fill it with SetData.
    explicit Mesh(std::string name = "mesh");
    /// A copy is a new mesh (its own id), so editing it never changes the original's batches.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    /// Replaces the geometry. Refused (logged, mesh unchanged) when normals and positions differ
    /// in count, the index count is not a multiple of 3, an index is out of range, or a value is
    /// not finite. Normals are normalised here.
    bool SetData(std::vector<Vector3> positions, std::vector<Vector3> normals,
                 std::vector<std::uint32_t> indices);

    const std::string& Name() const { return m_name; }
    const std::vector<Vector3>& Positions() const { return m_positions; }
    const std::vector<Vector3>& Normals() const { return m_normals; }
    const std::vector<Vector3>& OutlineNormals() const { return m_outlineNormals; }
    const std::vector<std::uint32_t>& Indices() const { return m_indices; }
    std::size_t VertexCount() const { return m_positions.size(); }
    std::size_t TriangleCount() const { return m_indices.size() / 3; }
    bool Empty() const { return m_indices.empty(); }

    /// Axis-aligned bounds in the mesh's own space (zero size for an empty mesh).
    Vector3 BoundsMin() const { return m_min; }
    Vector3 BoundsMax() const { return m_max; }
    Vector3 BoundsCenter() const { return (m_min + m_max) * 0.5f; }
    /// Radius of the sphere around BoundsCenter() that holds every vertex.
    float BoundsRadius() const { return m_radius; }

    /// Unique for the life of the process; batches are keyed by it.
    std::uint64_t Id() const { return m_id; }
    /// Bumped by every accepted SetData.
    std::uint32_t Version() const { return m_version; }

private:
    void ComputeDerived();

    std::string m_name;
    std::vector<Vector3> m_positions;
    std::vector<Vector3> m_normals;
    std::vector<Vector3> m_outlineNormals;
    std::vector<std::uint32_t> m_indices;
    Vector3 m_min, m_max;
    float m_radius = 0;
    std::uint64_t m_id;
    std::uint32_t m_version = 0;
};

}  // namespace engine
