/*
 * Stores triangle geometry and derives its bounds and outline normals. SetData runs all its checks
 * before it touches a member, then moves the arrays in, calls ComputeDerived and bumps the
 * version. A refused call therefore leaves geometry, derived data and version as they were.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Mesh::Mesh(std::string name) : m_name(std::move(name)), m_id(NextMeshId()) {}

// Copies the derived data instead of computing it again, and keeps the version number under a new
// id.
Mesh::Mesh(const Mesh& other)
    : m_name(other.m_name),
      m_positions(other.m_positions),
      m_normals(other.m_normals),
      m_outlineNormals(other.m_outlineNormals),
      m_indices(other.m_indices),
      m_min(other.m_min),
      m_max(other.m_max),
      m_radius(other.m_radius),
      m_id(NextMeshId()),
      m_version(other.m_version) {}

bool Mesh::SetData(std::vector<Vector3> positions, std::vector<Vector3> normals,
                   std::vector<std::uint32_t> indices) {
    // Three empty arrays pass all the checks, which is how a mesh is emptied.
    if (positions.size() != normals.size()) {
        Log::Error("mesh '{}': {} positions but {} normals; geometry not changed", m_name, positions.size(),
                   normals.size());
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("mesh '{}': {} indices is not a whole number of triangles; geometry not changed", m_name,
                   indices.size());
        return false;
    }
    for (std::uint32_t i : indices) {
        if (i >= positions.size()) {
            Log::Error("mesh '{}': index {} is past the {} vertices; geometry not changed", m_name, i,
                       positions.size());
            return false;
        }
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!Finite(positions[i]) || !Finite(normals[i])) {
            Log::Error("mesh '{}': vertex {} is not finite; geometry not changed", m_name, i);
            return false;
        }
        // Works on the by-value parameter, so a bad vertex found later in the loop still leaves
        // the mesh unchanged.
        normals[i] = normals[i].Normalized();
    }
    m_positions = std::move(positions);
    m_normals = std::move(normals);
    m_indices = std::move(indices);
    // Reads the members, so it has to come after the moves.
    ComputeDerived();
    ++m_version;
    return true;
}

void Mesh::ComputeDerived() {
    m_min = m_max = Vector3::Zero();
    m_radius = 0;
    if (!m_positions.empty()) {
        m_min = m_max = m_positions.front();
        for (const Vector3& p : m_positions) {
            m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
            m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
        }
        // This is the middle of the box, not the mean of the vertices, and is only right once the
        // loop above has finished.
        const Vector3 c = BoundsCenter();
        for (const Vector3& p : m_positions) m_radius = std::max(m_radius, Vector3::Distance(p, c));
    }

    // Vertices at the same place (within a small grid step) share one outline normal.
    const float cell = 1e-4f;
    // Rounds to the nearest grid point, so 0.00008 and 0.00012 both give 1, while 0.00004 gives 0
    // and 0.00006 gives 1 although they are closer together.
    auto key = [cell](Vector3 p) {
        return std::make_tuple(std::lround(p.x / cell), std::lround(p.y / cell), std::lround(p.z / cell));
    };
    std::map<std::tuple<long, long, long>, Vector3> sums;
    // Each vertex counts once, whatever the size of its triangles. A box corner with normals along
    // x, y and z sums to (1, 1, 1), which becomes about 0.577 on each axis.
    for (std::size_t i = 0; i < m_positions.size(); ++i) sums[key(m_positions[i])] += m_normals[i];
    m_outlineNormals.resize(m_positions.size());
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        Vector3 n = sums[key(m_positions[i])].Normalized();
        // Opposite normals cancel (a zero-thickness sheet): fall back to the vertex's own.
        m_outlineNormals[i] = n == Vector3::Zero() ? m_normals[i] : n;
    }
}

}  // namespace engine
