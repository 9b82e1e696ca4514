#pragma once
// How a surface looks: base colour, flat (faceted) or smooth shading, emission, transparency, and
// whether light reaches it at all. Shared between renderers through std::shared_ptr; the renderer
// batches draws by material, so share one material across everything that looks the same and
// copy it (Clone) to change one object alone.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Material {
public:
    explicit Material(std::string name = "material", Color baseColor = Color::White());
    /// A copy is a new material (its own id and batch).
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    /// A new material with the same values.
    std::shared_ptr<Material> Clone(const std::string& name) const;

    const std::string& Name() const { return m_name; }
    Color BaseColor() const { return m_baseColor; }
    /// Non-finite channels are refused (logged); channels are clamped to [0, 1].
    void SetBaseColor(Color color);
    /// Light the surface gives off by itself, added after lighting (black: none).
    Color Emission() const { return m_emission; }
    void SetEmission(Color color);
    /// Faceted look: one normal per triangle, from the screen-space slope of the surface, so
    /// low-poly meshes read as faces whatever their vertex normals. On by default.
    bool FlatShading() const { return m_flat; }
    void SetFlatShading(bool flat) { m_flat = flat; }
    /// Blended with what is behind by the base colour's alpha, drawn after opaque surfaces,
    /// sorted back to front, casting no shadow.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    /// Ignores light, shadow and ambient: base colour plus emission, still fogged.
    bool Unlit() const { return m_unlit; }
    void SetUnlit(bool unlit) { m_unlit = unlit; }

    /// Unique for the life of the process; batches are keyed by it.
    std::uint64_t Id() const { return m_id; }

private:
    std::string m_name;
    Color m_baseColor;
    Color m_emission = Color::Black();
    bool m_flat = true;
    bool m_transparent = false;
    bool m_unlit = false;
    std::uint64_t m_id;
};

}  // namespace engine
