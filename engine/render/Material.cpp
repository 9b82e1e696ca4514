/*
 * Gives each material its own id and passes its colours through one check before they are stored.
 * The constructor uses the same setter as later callers, so the same rules hold from the start.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::uint64_t NextMaterialId() {
    // The counter is atomic, so materials made on different threads still get different ids.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

bool CheckColor(const std::string& material, const char* what, Color& c) {
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
        Log::Error("material '{}': {} ({}, {}, {}, {}) is not finite; kept as it was", material, what, c.r,
                   c.g, c.b, c.a);
        return false;
    }
    // Changes the caller's colour in place and without a log line: a red of 1.5 is stored as 1.
    c = {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)};
    return true;
}

}  // namespace

Material::Material(std::string name, Color baseColor) : m_name(std::move(name)), m_id(NextMaterialId()) {
    // White goes in first, so a refused baseColor still leaves a defined colour.
    m_baseColor = Color::White();
    SetBaseColor(baseColor);
}

Material::Material(const Material& other)
    : m_name(other.m_name),
      m_baseColor(other.m_baseColor),
      m_emission(other.m_emission),
      m_flat(other.m_flat),
      m_transparent(other.m_transparent),
      m_unlit(other.m_unlit),
      m_id(NextMaterialId()) {}

std::shared_ptr<Material> Material::Clone(const std::string& name) const {
    auto copy = std::make_shared<Material>(*this);
    copy->m_name = name;
    return copy;
}

void Material::SetBaseColor(Color color) {
    if (CheckColor(m_name, "base colour", color)) m_baseColor = color;
}

void Material::SetEmission(Color color) {
    if (CheckColor(m_name, "emission", color)) m_emission = color;
}

}  // namespace engine
