#pragma once
// Draws a mesh with a material at its object's transform while enabled and active. The mesh and
// material are shared (std::shared_ptr); either missing means nothing is drawn.

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : m_mesh(std::move(mesh)), m_material(std::move(material)) {}

    const std::shared_ptr<const Mesh>& GetMesh() const { return m_mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }
    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }

    /// Whether it darkens other surfaces in the directional light's shadow (on by default;
    /// transparent materials never cast).
    bool CastShadows() const { return m_castShadows; }
    void SetCastShadows(bool cast) { m_castShadows = cast; }
    /// Whether shadows fall on it (on by default).
    bool ReceiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool receive) { m_receiveShadows = receive; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    std::shared_ptr<const Mesh> m_mesh;
    std::shared_ptr<Material> m_material;
    bool m_castShadows = true;
    bool m_receiveShadows = true;
    int m_worldIndex = -1;
};

}  // namespace engine
