#pragma once
// The GPU copies of meshes, keyed by mesh id: uploaded on first use, again after a change, and
// freed a little after the mesh itself is gone. Needs the renderer's GL context current.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/render/Mesh.h"

namespace engine {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    std::uint64_t meshId = 0;
};

class GpuMeshCache {
public:
    /// Floats of one vertex: position, normal, outline normal.
    static constexpr int kVertexFloats = 9;
    /// Frames between sweeps for meshes that no longer exist.
    static constexpr int kSweepInterval = 120;

    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// The GPU mesh for `mesh`, uploading it when new or changed; nullptr for an empty mesh.
    /// The pointer stays valid until the next Sweep or Clear.
    const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    /// Called once a frame: every kSweepInterval frames frees meshes whose Mesh is gone.
    void EndFrame();
    /// Frees everything.
    void Clear();
    /// Forgets every GPU copy without freeing it (its context is gone); calls no GL. Each mesh is
    /// uploaded again from its CPU copy when it is next drawn.
    void Forget() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        std::uint32_t version = 0;
        GpuMesh gpu;
    };
    static void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);

    std::unordered_map<std::uint64_t, Entry> m_entries;
    int m_frames = 0;
};

}  // namespace engine
