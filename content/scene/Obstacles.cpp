/*
 * Turns obstacle definitions into game objects with cover, explosive barrels and enemies. Template
 * and Placed share two steps: Shape adds the Obstacle component with its shot point and view, and
 * Fill creates the contents. Both put Fill off, Template until a clone is built and Placed until
 * the object is enabled, and both return an inactive obstacle. Cover and Barrel need only a parent
 * transform, so they also work outside an obstacle.
 */
#include "content/scene/Obstacles.h"

#include <algorithm>
#include <string>

#include "content/behaviours/BlastThrow.h"
#include "content/behaviours/BuildOnEnable.h"
#include "content/behaviours/HideOnEnable.h"
#include "content/behaviours/PlayOnEnable.h"
#include "content/scene/Characters.h"
#include "content/scene/ContactLayers.h"
#include "content/scene/Effects.h"
#include "content/scene/Look.h"
#include "content/scene/SceneTools.h"
#include "content/scene/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Levels/Obstacle.h"
#include "game/TargetExplode.h"

namespace content {

namespace {

using engine::Vector3;

/// The Obstacle's own fields: cheap, set on every shell and template.
Levels::Obstacle& Shape(engine::GameObject& go, const ObstacleDef& def) {
    auto& obstacle = go.AddComponent<Levels::Obstacle>();
    // Shot point and view are children of the obstacle, so the definition gives them in its local
    // frame and they follow when it is moved or turned.
    obstacle._shotPoint = &Child(go.transform(), "Shot point", def.shotPoint);
    obstacle._moveLook = &ViewPoint(go.transform(), "View", def.viewAt, def.viewLookAt);
    obstacle._timeToKill = def.timeToKill;
    obstacle.isNeedToRotate = def.isNeedToRotate;
    return obstacle;
}

/// What stands in the obstacle: cover first (so enemies stand behind it), props, then enemies.
void Fill(Levels::Obstacle& obstacle, const ObstacleDef& def, const Tuning& tuning) {
    // Everything below is parented to the obstacle, so definition positions are local to it. The
    // loop index only serves to number the object names, as in "Crate 0".
    engine::Transform& frame = obstacle.transform();
    for (std::size_t i = 0; i < def.cover.size(); ++i)
        Obstacles::Cover(frame, def.cover[i], static_cast<int>(i));
    for (std::size_t i = 0; i < def.props.size(); ++i)
        Obstacles::Barrel(frame, def.props[i], static_cast<int>(i));
    for (std::size_t i = 0; i < def.enemies.size(); ++i)
        Characters::Enemy(obstacle, def.enemies[i], static_cast<int>(i), tuning);
}

// The origin is the middle of the crate's footprint on the ground and s is its full size, which is
// why heights are offset by half of s.y.
void Crate(engine::Transform& t, Vector3 s) {
    const auto wood = Look::Solid("crate", Palette::kCrate);
    const auto edge = Look::Solid("crate edge", Palette::kCrateEdge);
    Piece(t, "Crate", Look::Box(), wood, {0, s.y * 0.5f, 0}, s);
    // Edge thickness follows the narrower side up to a cap: a side of 0.5 gives 0.06, while a side
    // of 1 would give 0.12 and is held at 0.1.
    const float bar = std::min(0.1f, std::min(s.x, s.z) * 0.12f);
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.0f, 1.0f}) {
            // The post's centre is inset by 0.4 of its width but its half width is 0.5, so a tenth
            // of it stands out from the crate. With a bar of 0.1 that is 0.01, enough to keep the
            // faces from coinciding.
            Piece(t, "Edge", Look::Box(), edge,
                  {x * (s.x * 0.5f - bar * 0.4f), s.y * 0.5f, z * (s.z * 0.5f - bar * 0.4f)},
                  {bar, s.y + 0.01f, bar});
        }
    }
    // Only the two z faces get a plank. Its centre lies 0.005 outside the face and it is 0.02
    // deep, so 0.015 shows.
    for (float z : {-1.0f, 1.0f})
        Piece(t, "Plank", Look::Box(), edge, {0, s.y * 0.5f, z * (s.z * 0.5f + 0.005f)},
              {s.x - bar, bar * 0.9f, 0.02f});
    // Half the lid's thickness equals its drop below s.y, so its top is level with the crate's
    // nominal height.
    Piece(t, "Lid", Look::Box(), edge, {0, s.y - bar * 0.35f, 0}, {s.x + 0.01f, bar * 0.7f, s.z + 0.01f});
}

void Car(engine::Transform& t, Vector3 s) {
    // Three boxes and four wheels, built along z and turned when the car lies along x.
    const bool alongX = s.x > s.z;
    // Turning this child lets every piece below assume the length runs along z. A size of {4, 1.5,
    // 1.8} gives w = 1.8 and l = 4 with a turn of 90 degrees; a square footprint counts as lying
    // along z.
    engine::Transform& car = Child(t, "Car", {}, alongX ? 90.0f : 0.0f);
    const float w = alongX ? s.z : s.x, l = alongX ? s.x : s.z, h = s.y;
    const auto paint = Look::Solid("car paint", Palette::kCar);
    const auto glass = Look::Solid("car glass", Palette::kCarGlass);
    const auto tyre = Look::Solid("tyre", engine::Color::FromHex("#222226"));
    const auto light = Look::Glow("car light", engine::Color::FromHex("#FFF4C8"));
    // Ground clearance is fixed while the rest scales with h. For h = 1.5 the body spans 0.22 to
    // 0.85 and the cabin stands right on it, from 0.85 to 1.33.
    const float bodyBottom = 0.22f, bodyH = h * 0.42f;
    Piece(car, "Body", Look::RoundedBox(), paint, {0, bodyBottom + bodyH * 0.5f, 0}, {w, bodyH, l});
    Piece(car, "Cabin", Look::RoundedBox(), glass, {0, bodyBottom + bodyH + h * 0.16f, -l * 0.06f},
          {w * 0.88f, h * 0.32f, l * 0.52f});
    Piece(car, "Roof", Look::Box(), paint, {0, bodyBottom + bodyH + h * 0.33f, -l * 0.06f},
          {w * 0.86f, 0.06f, l * 0.48f});
    for (float x : {-1.0f, 1.0f}) {
        // The cylinder's axis is y, so it is flattened to 0.2 and then turned 90 degrees about z
        // to lie across the car. A diameter of 0.6 with the centre at 0.3 puts the tyre on the
        // ground.
        for (float z : {-1.0f, 1.0f})
            Piece(car, "Wheel", Look::Cylinder(), tyre, {x * w * 0.45f, 0.3f, z * l * 0.32f},
                  {0.6f, 0.2f, 0.6f}, {0, 0, 90});
        // Outside the z loop, so there are just two lamps, both at the +z end, which makes that
        // end the front.
        Piece(car, "Lamp", Look::Box(), light, {x * w * 0.32f, bodyBottom + bodyH * 0.6f, l * 0.5f},
              {0.3f, 0.12f, 0.03f});
    }
}

void Balcony(engine::Transform& t, Vector3 s) {
    // A slab at kBalconyFloor on a facade, a low railing that bullets fly through, a lit doorway.
    const auto wall = Look::Solid("balcony wall", engine::Color::FromHex("#E9C79A"));
    const auto slab = Look::Solid("concrete", Palette::kConcrete);
    const auto rail = Look::Solid("railing", engine::Color::FromHex("#3C4350"));
    const auto door = Look::Glow("lit window", Palette::kWindowLit);
    // The floor height is a constant, so s.y sets only how tall the facade is. The slab's top is
    // level with the floor: its centre is 0.125 below and it is 0.25 thick.
    const float floor = Obstacles::kBalconyFloor;
    // Half the facade's thickness is added behind the slab, so the wall's front face meets the
    // slab's back edge. For s.z = 1.6 the centre is at -1.05 and the face at -0.8.
    const float facadeZ = -s.z * 0.5f - 0.25f;
    Piece(t, "Facade", Look::Box(), wall, {0, s.y * 0.5f, facadeZ}, {s.x + 1.6f, s.y, 0.5f});
    // Only the facade and the slab get colliders. Railing, posts and brackets are drawn pieces,
    // and giving them colliders would stop shots at the enemies behind.
    SolidBox(t, "Facade collider", {0, s.y * 0.5f, facadeZ}, {s.x + 1.6f, s.y, 0.5f});
    Piece(t, "Slab", Look::Box(), slab, {0, floor - 0.125f, 0}, {s.x, 0.25f, s.z});
    SolidBox(t, "Slab collider", {0, floor - 0.125f, 0}, {s.x, 0.25f, s.z});
    Piece(t, "Rail", Look::Box(), rail, {0, floor + 0.62f, s.z * 0.5f - 0.05f}, {s.x, 0.06f, 0.06f});
    // Posts start 0.05 in from the left end and step by 0.45: a width of 3 gives seven, from -1.45
    // to 1.25. Each reaches up to the rail's centre line.
    for (float x = -s.x * 0.5f + 0.05f; x <= s.x * 0.5f; x += 0.45f)
        Piece(t, "Post", Look::Box(), rail, {x, floor + 0.31f, s.z * 0.5f - 0.05f}, {0.04f, 0.62f, 0.04f});
    for (float x : {-1.0f, 1.0f})
        Piece(t, "Bracket", Look::Box(), slab, {x * (s.x * 0.5f - 0.2f), floor - 0.45f, -s.z * 0.25f},
              {0.18f, 0.5f, s.z * 0.5f});
    // The shared quad faces -z, so it is turned by 180 degrees to look out from the wall. The
    // 0.012 offset keeps it from fighting the facade for depth.
    Piece(t, "Doorway", Look::Quad(), door, {0, floor + 1.05f, -s.z * 0.5f + 0.012f}, {1.2f, 2.1f, 1.0f},
          {0, 180, 0});
    Piece(t, "Window", Look::Quad(), door, {0, floor - 2.0f, -s.z * 0.5f + 0.012f}, {1.4f, 1.2f, 1.0f},
          {0, 180, 0});
    // The rest of the facade: windows either side, a cornice on top.
    const auto dark = Look::Solid("window dark", Palette::kWindowDark);
    // Columns stand 0.35 beyond the slab's ends and windows are 0.7 wide, so they fit in the 0.8
    // by which the facade overhangs on each side.
    for (float x : {-s.x * 0.5f - 0.35f, s.x * 0.5f + 0.35f}) {
        for (float y : {floor - 2.0f, floor + 1.2f, floor + 3.4f}) {
            // Half a window is 0.6, so this asks for 0.2 of wall above it. The top row, centred at
            // 6.45, appears only when s.y is at least 7.25.
            if (y + 0.8f > s.y) continue;
            Piece(t, "Facade window", Look::Quad(), dark, {x, y, -s.z * 0.5f + 0.012f}, {0.7f, 1.2f, 1.0f},
                  {0, 180, 0});
        }
    }
    Piece(t, "Cornice", Look::Box(), slab, {0, s.y + 0.1f, facadeZ + 0.1f}, {s.x + 1.9f, 0.25f, 0.75f});
}

}  // namespace

engine::GameObject& Obstacles::Cover(engine::Transform& parent, const CoverDef& def, int index) {
    // Indexed by the numeric value of the cover kind, so the names must stay in the enum's order,
    // and a new kind needs an entry here as well as a case below.
    static const char* kNames[] = {"Crate", "Block", "Car", "Wall", "Balcony"};
    const int kind = static_cast<int>(def.kind);
    engine::Transform& t =
        Child(parent, std::string(kNames[kind]) + " " + std::to_string(index), def.at, def.yaw);
    const Vector3 s = def.size;
    // Crate, block, car and wall each get one collider of the full size, resting on the ground.
    // The balcony makes its own two, since a single box would also fill the open space around the
    // slab.
    switch (def.kind) {
        case CoverKind::Crate:
            Crate(t, s);
            SolidBox(t, "Collider", {0, s.y * 0.5f, 0}, s);
            break;
        case CoverKind::Block:
            Piece(t, "Block", Look::RoundedBox(), Look::Solid("concrete", Palette::kConcrete),
                  {0, s.y * 0.5f, 0}, s);
            SolidBox(t, "Collider", {0, s.y * 0.5f, 0}, s);
            break;
        case CoverKind::Car:
            Car(t, s);
            SolidBox(t, "Collider", {0, s.y * 0.5f, 0}, s);
            break;
        case CoverKind::Wall: {
            const auto concrete = Look::Solid("concrete", Palette::kConcrete);
            Piece(t, "Wall", Look::Box(), concrete, {0, s.y * 0.5f, 0}, s);
            // The cap is drawn on top of the wall and overhangs by 0.06 on each side; the collider
            // keeps to the wall's own size.
            Piece(t, "Cap", Look::Box(), Look::Solid("concrete cap", engine::Color::FromHex("#A29C95")),
                  {0, s.y + 0.05f, 0}, {s.x + 0.12f, 0.1f, s.z + 0.12f});
            SolidBox(t, "Collider", {0, s.y * 0.5f, 0}, s);
            break;
        }
        case CoverKind::Balcony:
            Balcony(t, s);
            break;
    }
    return t.gameObject();
}

Levels::Interaction::ExplodingObject& Obstacles::Barrel(engine::Transform& parent, const PropDef& def,
                                                        int index) {
    engine::Transform& t = Child(parent, "Barrel " + std::to_string(index), def.at);
    engine::GameObject& root = t.gameObject();
    root.SetTag(Constants::Tags::EXPLODE);
    const Look::BarrelMeshes& meshes = Look::Barrel();
    // The body's renderer sits on the root itself, while band and cap are children with no offset,
    // because the three meshes were built around the same origin at the barrel's foot.
    auto& body =
        root.AddComponent<engine::MeshRenderer>(meshes.body, Look::Solid("barrel", Palette::kBarrel));
    engine::MeshRenderer& band =
        Piece(t, "Band", meshes.band, Look::Solid("barrel band", Palette::kBarrelBand), {});
    engine::MeshRenderer& cap =
        Piece(t, "Cap", meshes.cap, Look::Solid("barrel cap", Palette::kBarrelCap), {});

    auto& prop = root.AddComponent<Levels::Interaction::ExplodingObject>();
    prop._strong = def.strong;
    prop._timeToUnActive = def.timeToUnActive;
    prop._meshRenderer = &body;
    // The blast volume is separate from the one that gets hit: its radius comes from the
    // definition, it is centred at half the barrel's height, and it starts disabled. The prop
    // receives it as its trigger.
    auto& blast = root.AddComponent<engine::SphereCollider>();
    blast.SetIsTrigger(true);
    blast.SetCenter({0.0f, 0.55f, 0.0f});
    blast.SetRadius(def.blastRadius);
    blast.SetEnabled(false);
    blast.SetLayer(ContactLayers::kShots);
    prop._trigger = &blast;

    engine::GameObject& detonator = Effects::Blast(t, def.blastRadius);
    detonator.AddComponent<PlayOnEnable>().clip = Sounds::Explosion();
    // Reaches half a unit further than the trigger: a blast radius of 3 gives 3.5 here.
    detonator.AddComponent<BlastThrow>().radius = def.blastRadius + 0.5f;
    auto& hide = detonator.AddComponent<HideOnEnable>();
    // The prop is given only the body's renderer, so band and cap have to be listed here.
    hide.targets = {&band.gameObject(), &cap.gameObject()};
    prop._detonator = &detonator;

    // What a bullet or a blast strikes: a solid volume on a kinematic body. Tagged like the prop,
    // so the bullet flies on through it (and its look-ahead sees what stands behind).
    engine::Transform& volume = Child(t, "Volume", {});
    volume.gameObject().SetTag(Constants::Tags::EXPLODE);
    auto& sphere = volume.gameObject().AddComponent<engine::SphereCollider>();
    // Covers heights 0.05 to 1.05 and is 0.1 wider than the drum's radius of 0.4.
    sphere.SetCenter({0.0f, 0.55f, 0.0f});
    sphere.SetRadius(0.5f);
    volume.gameObject().AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    // The struck collider is on a child, so this component carries the link back to the prop.
    volume.gameObject().AddComponent<TargetExplode>()._explodingObject = &prop;
    return prop;
}

Levels::Obstacle& Obstacles::Template(const ObstacleDef& def, const Tuning& tuning) {
    // Definition and tuning are captured by value because clones are built after this function has
    // returned, when the caller's references may be gone. Shape is evaluated as Fill's argument,
    // so the Obstacle exists before its contents.
    engine::Prefab prefab(def.name, [def, tuning](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Obstacle " + def.name, parent);
        Fill(Shape(go, def), def, tuning);
        return go;
    });
    // Lives until the function returns, so the object is already inactive when the scope closes.
    engine::BuildScope scope;
    // The template itself is only cloned and read for the obstacle's own values, never shown: it
    // stands in the scene as its shell, and every clone is built in full.
    engine::GameObject& go =
        prefab.BuildStandIn(nullptr, [&def](engine::Transform* parent) -> engine::GameObject& {
            // Uses the same object name and the same Shape call as the full build, so values read
            // from the template match those of its clones.
            engine::GameObject& shell = engine::GameObject::Create("Obstacle " + def.name, parent);
            Shape(shell, def);
            return shell;
        });
    // Templates rest out of play, far below the routes; the generator switches its clones on.
    go.transform().SetPosition({0.0f, -500.0f, 0.0f});
    go.SetActive(false);
    return *go.GetComponent<Levels::Obstacle>();
}

Levels::Obstacle& Obstacles::Placed(const ObstacleDef& def, const Tuning& tuning, engine::Vector3 position,
                                    engine::Vector3 faceTo, const std::string& name) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create(name);
    go.transform().SetPosition(position);
    // Dropping the height difference keeps the obstacle upright when the target is higher or
    // lower. If the target is within about 0.001 horizontally there is no direction to normalise,
    // and the default rotation stays.
    engine::Vector3 face = faceTo - position;
    face.y = 0.0f;
    if (face.SqrMagnitude() > 1e-6f)
        go.transform().SetRotation(engine::Quaternion::LookRotation(face.Normalized()));
    // Switched off before the build component is added, so that the contents wait for a later
    // activation.
    go.SetActive(false);
    // First, so the enemies exist by the time anything reads the obstacle after switching it on.
    auto& lazy = go.AddComponent<BuildOnEnable>();
    // Done now rather than in the callback, so the returned obstacle already has its shot point,
    // view and timing while its contents are still unbuilt.
    Levels::Obstacle& obstacle = Shape(go, def);
    engine::Ref<Levels::Obstacle> ref(&obstacle);
    // The callback may run long after this call, so it owns copies of the definition and tuning,
    // and it checks the reference in case the obstacle has been destroyed by then.
    lazy.build = [ref, def, tuning](engine::GameObject&) {
        if (Levels::Obstacle* o = ref.Get()) Fill(*o, def, tuning);
    };
    return obstacle;
}

}  // namespace content
