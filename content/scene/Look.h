#pragma once
// The game's look in one place: the palette, and the materials and meshes the builders share
// (the renderer batches by material and mesh, so everything that looks the same uses the same
// pair). Materials and meshes hold no engine state, so one set serves every scene load.

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace content {

namespace Palette {
inline const engine::Color kSkyTop = engine::Color::FromHex("#5BB8F5");
inline const engine::Color kSkyHorizon = engine::Color::FromHex("#FFE2B0");
inline const engine::Color kGround = engine::Color::FromHex("#9A9490");
inline const engine::Color kRoad = engine::Color::FromHex("#6F6A66");
inline const engine::Color kKerb = engine::Color::FromHex("#EDEAE4");
inline const engine::Color kRoof = engine::Color::FromHex("#8C8580");
inline const engine::Color kCrate = engine::Color::FromHex("#C8924A");
inline const engine::Color kCrateEdge = engine::Color::FromHex("#8E6330");
inline const engine::Color kConcrete = engine::Color::FromHex("#B9B4AE");
inline const engine::Color kBarrel = engine::Color::FromHex("#D7262E");
inline const engine::Color kBarrelBand = engine::Color::FromHex("#FFC400");
inline const engine::Color kBarrelCap = engine::Color::FromHex("#3A3A40");
inline const engine::Color kPlayer = engine::Color::FromHex("#2F7BE0");
inline const engine::Color kPlayerDetail = engine::Color::FromHex("#FFFFFF");
inline const engine::Color kSkin = engine::Color::FromHex("#F1C59B");
inline const engine::Color kEnemySuit = engine::Color::FromHex("#2B2B33");
inline const engine::Color kEnemyAccent = engine::Color::FromHex("#E0413A");
inline const engine::Color kGunMetal = engine::Color::FromHex("#25262B");
inline const engine::Color kOutline = engine::Color::FromHex("#FFE14D");
inline const engine::Color kWindowLit = engine::Color::FromHex("#FFE7A3");
inline const engine::Color kWindowDark = engine::Color::FromHex("#56657A");
inline const engine::Color kPanel{0.114f, 0.169f, 0.227f, 0.85f};  // #1D2B3A at 85%
inline const engine::Color kPanelSolid = engine::Color::FromHex("#1D2B3A");
inline const engine::Color kButton = engine::Color::FromHex("#FFC83D");
inline const engine::Color kButtonText = engine::Color::FromHex("#1D2B3A");
inline const engine::Color kCoin = engine::Color::FromHex("#FFC83D");
inline const engine::Color kCar = engine::Color::FromHex("#4A90C8");
inline const engine::Color kCarGlass = engine::Color::FromHex("#2D3E50");
inline const engine::Color kTree = engine::Color::FromHex("#5FA35A");
inline const engine::Color kTrunk = engine::Color::FromHex("#7A5533");
}  // namespace Palette

class Look {
public:
    /// The shared material `name` of `color` (made on first use; later calls return the same one,
    /// whatever colour they pass).
    static std::shared_ptr<engine::Material> Solid(const std::string& name, engine::Color color);
    /// A material that glows by itself (lit windows, the bullet, muzzle flashes).
    static std::shared_ptr<engine::Material> Glow(const std::string& name, engine::Color color);
    /// A blended material (base colour alpha).
    static std::shared_ptr<engine::Material> Clear(const std::string& name, engine::Color color);
    /// A slightly darker copy of `material`, shared per source material (dead enemies).
    static std::shared_ptr<engine::Material> Darker(const std::shared_ptr<engine::Material>& material);

    static std::shared_ptr<const engine::Mesh> Box();
    static std::shared_ptr<const engine::Mesh> RoundedBox();
    static std::shared_ptr<const engine::Mesh> Sphere();
    static std::shared_ptr<const engine::Mesh> Cylinder();
    static std::shared_ptr<const engine::Mesh> Capsule();
    static std::shared_ptr<const engine::Mesh> Cone();
    static std::shared_ptr<const engine::Mesh> Plane();
    /// A unit quad in the xy plane facing -z.
    static std::shared_ptr<const engine::Mesh> Quad();
    /// A barrel of height 1.1 and radius 0.4 standing on its base: red body, yellow band, dark cap.
    /// Returned as the three meshes to draw with the three barrel materials.
    struct BarrelMeshes {
        std::shared_ptr<const engine::Mesh> body, band, cap;
    };
    static const BarrelMeshes& Barrel();
};

}  // namespace content
