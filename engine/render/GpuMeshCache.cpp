/*
 * Keeps a vertex array and two buffers per mesh id, filled when Get first sees a mesh or finds its
 * version changed. Entries refer to the mesh weakly, so the cache does not keep it alive; EndFrame
 * counts frames and now and then frees entries whose mesh has expired. The destructor deletes GL
 * objects through Clear, so the context must still be current then.
 */
#include "engine/render/GpuMeshCache.h"

#include "engine/render/Shaders.h"

namespace engine {

GpuMeshCache::~GpuMeshCache() {
    Clear();
}

const GpuMesh* GpuMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->Empty()) return nullptr;
    auto it = m_entries.find(mesh->Id());
    if (it == m_entries.end()) {
        // The map does not move its elements when it grows, so pointers handed out earlier survive
        // new insertions.
        it = m_entries.emplace(mesh->Id(), Entry{}).first;
        it->second.mesh = mesh;
        it->second.version = mesh->Version();
        it->second.gpu.meshId = mesh->Id();
        Upload(*mesh, it->second.gpu);
        return &it->second.gpu;
    }
    // The upload reuses the same GL objects, so pointers already handed out see the new contents.
    if (it->second.version != mesh->Version()) {
        it->second.version = mesh->Version();
        Upload(*mesh, it->second.gpu);
    }
    return &it->second.gpu;
}

void GpuMeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    std::vector<float> data;
    data.reserve(mesh.VertexCount() * kVertexFloats);
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        // Interleaves three parallel arrays, so both normal arrays must be as long as the
        // positions. One vertex takes 9 floats, 36 bytes.
        const Vector3 p = mesh.Positions()[i], n = mesh.Normals()[i], o = mesh.OutlineNormals()[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, o.x, o.y, o.z});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices().size() * sizeof(std::uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    const GLsizei stride = kVertexFloats * sizeof(float);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(shaders::kOutlineNormal);
    glVertexAttribPointer(shaders::kOutlineNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    // Instance attributes: enabled and stepped per instance here; their buffer and offsets are
    // bound per batch by the renderer.
    for (unsigned loc = shaders::kModel; loc <= shaders::kInstanceFlags; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    // Unbound so that a later element buffer binding does not change this mesh's vertex array.
    glBindVertexArray(0);
    gpu.indexCount = GLsizei(mesh.Indices().size());
}

void GpuMeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    // Zeroed names make a second Free harmless and let Upload create new ones.
    gpu = GpuMesh{};
}

void GpuMeshCache::EndFrame() {
    if (++m_frames < kSweepInterval) return;
    m_frames = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Expired means the last shared owner is gone, so Get can no longer be called with this
        // mesh.
        if (it->second.mesh.expired()) {
            Free(it->second.gpu);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuMeshCache::Clear() {
    for (auto& [id, entry] : m_entries) Free(entry.gpu);
    m_entries.clear();
}

}  // namespace engine
