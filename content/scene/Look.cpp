/*
 * Hands out the materials and meshes that scene builders share. Solid, Glow and Clear all go
 * through Make, which finds or creates a material by name in one map guarded by one mutex, and
 * Darker derives a new name from its source and ends there too. The mesh getters need no such map:
 * each builds its mesh in a function-local static on first call and returns the same pointer from
 * then on.
 */
#include "content/scene/Look.h"

#include <map>
#include <mutex>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"

namespace content {

namespace {

using MaterialMap = std::map<std::string, std::shared_ptr<engine::Material>>;

// Built on first use, so a caller that runs during static initialisation still finds a constructed
// map. Its shared pointers keep every material alive until the program ends.
MaterialMap& Materials() {
    static MaterialMap materials;
    return materials;
}

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// The name alone is the key: colour and flags count only when the slot is empty. Indexing the map
// inserts a null pointer for a new name, which the test below then fills, with the lock held so
// two threads cannot create two materials.
std::shared_ptr<engine::Material> Make(const std::string& name, engine::Color color, bool glow, bool clear) {
    std::lock_guard<std::mutex> guard(Lock());
    auto& slot = Materials()[name];
    if (!slot) {
        slot = std::make_shared<engine::Material>(name, color);
        if (glow) {
            slot->SetUnlit(true);
            slot->SetEmission(color * 0.35f);
        }
        if (clear) slot->SetTransparent(true);
    }
    return slot;
}

engine::Matrix4x4 At(engine::Vector3 p) {
    return engine::Matrix4x4::TRS(p, engine::Quaternion::Identity(), engine::Vector3::One());
}

}  // namespace

std::shared_ptr<engine::Material> Look::Solid(const std::string& name, engine::Color color) {
    return Make(name, color, false, false);
}

std::shared_ptr<engine::Material> Look::Glow(const std::string& name, engine::Color color) {
    return Make(name, color, true, false);
}

std::shared_ptr<engine::Material> Look::Clear(const std::string& name, engine::Color color) {
    return Make(name, color, false, true);
}

std::shared_ptr<engine::Material> Look::Darker(const std::shared_ptr<engine::Material>& material) {
    if (!material) return material;
    const std::string name = material->Name() + " (dead)";
    {
        // This lock must end before Make is called, because Make takes the same non-recursive
        // mutex. Make looks the name up again, so a thread that adds it in between does no harm.
        std::lock_guard<std::mutex> guard(Lock());
        auto it = Materials().find(name);
        if (it != Materials().end()) return it->second;
    }
    // A channel of 0.5 becomes 0.36. Alpha is copied back from the source so that darkening leaves
    // the blending unchanged; glow is not carried over.
    engine::Color c = material->BaseColor() * 0.72f;
    c.a = material->BaseColor().a;
    return Make(name, c, false, material->Transparent());
}

std::shared_ptr<const engine::Mesh> Look::Box() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Box();
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::RoundedBox() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::RoundedBox({1, 1, 1}, 0.18f, 2);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Sphere() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Sphere(0.5f, 12, 8);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Cylinder() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Cylinder(0.5f, 1.0f, 12);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Capsule() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Capsule(0.5f, 2.0f, 8);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Cone() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Cone(0.5f, 1.0f, 10);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Plane() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Plane({1.0f, 1.0f}, 1);
    return mesh;
}

std::shared_ptr<const engine::Mesh> Look::Quad() {
    static const std::shared_ptr<const engine::Mesh> mesh = engine::Meshes::Quad({1.0f, 1.0f});
    return mesh;
}

const Look::BarrelMeshes& Look::Barrel() {
    static const BarrelMeshes meshes = [] {
        // Heights meet edge to edge: the drums span 0.02 to 0.38 and 0.60 to 0.96, and the band
        // fills 0.38 to 0.60.
        BarrelMeshes m;
        // Body: two red drums either side of the band, so band and body never fight for depth.
        engine::MeshBuilder body;
        const auto drum = engine::Meshes::Cylinder(0.4f, 0.36f, 14);
        body.Append(*drum, At({0, 0.2f, 0}));
        body.Append(*drum, At({0, 0.78f, 0}));
        m.body = body.Build("barrel body");
        engine::MeshBuilder band;
        band.Append(*engine::Meshes::Cylinder(0.42f, 0.22f, 14), At({0, 0.49f, 0}));
        m.band = band.Build("barrel band");
        engine::MeshBuilder cap;
        cap.Append(*engine::Meshes::Cylinder(0.36f, 0.06f, 14), At({0, 1.0f, 0}));
        // The small off-centre cylinder tops out at 1.06 + 0.04 = 1.10, the barrel's full height.
        cap.Append(*engine::Meshes::Cylinder(0.08f, 0.08f, 8), At({0.18f, 1.06f, 0}));
        m.cap = cap.Build("barrel cap");
        return m;
    }();
    return meshes;
}

}  // namespace content
