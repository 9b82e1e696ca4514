/*
 * Builds a route as a tree of game objects: the root carries the way, its stops hang under it with
 * their aim and obstacle points, and a "world" child holds floor, cover, scenery slots and
 * windows. The tree and its wiring are made at once, while the costly geometry waits in callbacks
 * that run when the object carrying them is enabled. Positions inside a route are local to its
 * root, with z running along the route. The callbacks keep a reference to the content data, so
 * that data must outlive the objects built from it.
 */
#include "content/scene/World.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/behaviours/BuildOnEnable.h"
#include "content/scene/Bird.h"
#include "content/scene/Look.h"
#include "content/scene/Obstacles.h"
#include "content/scene/SceneTools.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/Environment.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector3;

// Local z where both kinds of floor begin. Their length and middle are derived from this and
// FloorEnd, so moving it shifts all of the floor pieces together.
constexpr float kFloorStart = -20.0f;

/// A small deterministic hash, so the lit windows differ between buildings but never between runs.
std::uint32_t Hash(std::uint32_t x) {
    // Each xor-shift and each multiplication by an odd number can be undone in 32 bits, so
    // different inputs never share a result. Zero stays zero: Hash(0) is 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Left is negative x in the route's frame.
float SideSign(Side side) {
    return side == Side::Left ? -1.0f : 1.0f;
}

/// Yaw of a slot or window frame whose local -z faces the route.
float FacingYaw(Side side) {
    // With this turn a slot's local +z points away from the route, so a building grows backwards
    // from its front face at local z 0 and cannot spread into the lanes.
    return side == Side::Left ? -90.0f : 90.0f;
}

// ---- floors ----

void StreetFloor(engine::Transform& t, const RouteDef& r, float end) {
    // Boxes are placed by their centre, hence the middle. With an end of 60 the length is 80 and
    // the middle 20, which covers -20 to 60.
    const float length = end - kFloorStart, mid = (end + kFloorStart) * 0.5f;
    // The 4.5 is half of the road's width. The pavements take what is left of halfWidth, so it has
    // to be larger than 4.5: a halfWidth of 7 gives strips 2.5 wide centred at 5.75.
    const float road = 4.5f, hw = r.halfWidth;
    Piece(t, "Road", Look::Box(), Look::Solid("road", Palette::kRoad), {0, -0.05f, mid},
          {road * 2, 0.1f, length});
    const float pave = hw - road;
    for (float side : {-1.0f, 1.0f}) {
        // The top lies at 0.01, a touch above the road's top at 0.
        Piece(t, "Pavement", Look::Box(), Look::Solid("pavement", Palette::kGround),
              {side * (road + pave * 0.5f), -0.04f, mid}, {pave, 0.1f, length});
        // Centred on the seam between road and pavement, and 0.08 high, so it hides the joint.
        Piece(t, "Kerb", Look::Box(), Look::Solid("kerb", Palette::kKerb), {side * road, 0.02f, mid},
              {0.25f, 0.12f, length});
    }
    const auto paint = Look::Solid("road paint", Palette::kKerb);
    // Dashes 2.2 long at a spacing of 5 leave gaps of 2.8. Their tops are at 0.015, clear of the
    // road's surface, so the two do not flicker against each other.
    for (float z = kFloorStart + 2.0f; z < end; z += 5.0f)
        Piece(t, "Dash", Look::Box(), paint, {0, 0.005f, z}, {0.16f, 0.02f, 2.2f});
    // Lies 0.08 below the road's surface, so road and pavement cover it instead of sharing its
    // height.
    Piece(t, "Far ground", Look::Plane(), Look::Solid("far ground", Color::FromHex("#A8A29C")),
          {0, -0.08f, mid}, {420.0f, 1.0f, length + 260.0f});
    // One solid box serves road and pavement alike, with its top at y 0. It reaches 40 past each
    // side of the street and 30 past each end, so there is ground under the scenery too.
    SolidBox(t, "Ground", {0, -0.5f, mid}, {hw * 2 + 80.0f, 1.0f, length + 60.0f});
}

void RoofFloor(engine::Transform& t, const RouteDef& r, float end, int index) {
    const float length = end - kFloorStart, mid = (end + kFloorStart) * 0.5f, hw = r.halfWidth;
    const auto roof = Look::Solid("roof", Palette::kRoof);
    const auto rim = Look::Solid("roof rim", Color::FromHex("#6E6863"));
    // The slab is 0.6 thick with its top at y 0, the same walking height as the street.
    Piece(t, "Roof", Look::Box(), roof, {0, -0.3f, mid}, {hw * 2, 0.6f, length});
    SolidBox(t, "Roof collider", {0, -0.3f, mid}, {hw * 2, 0.6f, length});
    for (float side : {-1.0f, 1.0f}) {
        // The outer face is flush with the roof's edge, since the centre is set in by half of the
        // 0.36 thickness.
        Piece(t, "Parapet", Look::Box(), rim, {side * (hw - 0.18f), 0.25f, mid}, {0.36f, 0.5f, length});
        SolidBox(t, "Parapet collider", {side * (hw - 0.18f), 0.25f, mid}, {0.36f, 0.5f, length});
    }
    Piece(t, "Parapet back", Look::Box(), rim, {0, 0.25f, end - 0.18f}, {hw * 2, 0.5f, 0.36f});
    Piece(t, "Parapet front", Look::Box(), rim, {0, 0.25f, kFloorStart + 0.18f}, {hw * 2, 0.5f, 0.36f});
    // Spans y -20 to -0.6: from the level of the street below up to the underside of the roof
    // slab. It is 0.3 narrower on each side, so the slab overhangs it.
    Piece(t, "Building", Look::Box(), Look::Solid("roof building", Color::FromHex("#D9B48C")),
          {0, -10.3f, mid}, {hw * 2 - 0.6f, 19.4f, length - 0.6f});
    // Roof clutter along the parapets, clear of the running lanes and the obstacles.
    const auto unit = Look::Solid("ac unit", Color::FromHex("#C9CDD2"));
    const auto dark = Look::Solid("ac fan", Color::FromHex("#4A4F57"));
    // Units start 6 past the front edge and stop 4 short of the back, which keeps them off the end
    // parapets.
    for (float z = kFloorStart + 6.0f; z < end - 4.0f; z += 14.0f) {
        // The low bit of the hash picks the side, so a given route index and z give the same side
        // in every run. On route 0 the unit at z 0 hashes to 0 and stands on the left. A negative
        // z wraps to a large unsigned number, which is well defined.
        const float side =
            (Hash(static_cast<std::uint32_t>(index * 131 + static_cast<int>(z))) & 1U) ? 1.0f : -1.0f;
        // The unit is 1.1 wide, so its outer face is at hw - 0.55, leaving 0.19 to the parapet's
        // inner face at hw - 0.36.
        const Vector3 at{side * (hw - 1.1f), 0.0f, z};
        Piece(t, "AC unit", Look::Box(), unit, at + Vector3{0, 0.45f, 0}, {1.1f, 0.9f, 1.5f});
        Piece(t, "AC fan", Look::Cylinder(), dark, at + Vector3{0, 0.92f, 0}, {0.8f, 0.05f, 0.8f});
        SolidBox(t, "AC collider", at + Vector3{0, 0.45f, 0}, {1.1f, 0.9f, 1.5f});
    }
    Piece(t, "Street below", Look::Plane(), Look::Solid("street below", Palette::kRoad), {0, -20.0f, mid},
          {420.0f, 1.0f, length + 260.0f});
}

// ---- scenery ----

void WindowGrid(engine::Transform& t, const SceneryVariantDef& v, std::uint32_t seed) {
    const auto dark = Look::Solid("window dark", Palette::kWindowDark);
    const auto lit = Look::Glow("lit window", Palette::kWindowLit);
    const float w = v.size.x, top = v.size.y - v.base;
    // Keeps a margin of 0.6 at each end of the wall and fits columns at least 2.2 wide. A wall of
    // 8 leaves 6.8, which gives 3 columns about 2.27 apart. The minimum of one keeps the division
    // below defined on narrow walls.
    const int columns = std::max(1, static_cast<int>((w - 1.2f) / 2.2f));
    const float step = (w - 1.2f) / static_cast<float>(columns);
    int n = 0;
    // Rows are counted from the foot of the wall, which is v.base below y 0, and end while there
    // is still 1.2 above the row's centre. A wall 10 high with base 0 gets rows at 1.8, 4.8 and
    // 7.8.
    for (float y = -v.base + 1.8f; y + 1.2f < top; y += 3.0f) {
        if (y < -2.5f) continue;  // far below a rooftop route, nobody sees them
        for (int c = 0; c < columns; ++c) {
            const float x = -w * 0.5f + 0.6f + step * (static_cast<float>(c) + 0.5f);
            // About one window in five is lit. n advances once per window placed, so each has its
            // own hash input, and rows skipped above do not use up numbers.
            const bool on = (Hash(seed + static_cast<std::uint32_t>(n++)) % 5U) == 0U;
            // Set 0.02 in front of the wall's face at z 0, towards the route, so the pane is not
            // lost in the wall.
            Piece(t, "Window", Look::Quad(), on ? lit : dark, {x, y, -0.02f}, {step * 0.55f, 1.4f, 1.0f});
        }
    }
}

void RoofDressing(engine::Transform& t, const SceneryVariantDef& v, const Color& wallColor,
                  std::uint32_t seed) {
    const float top = v.size.y - v.base, w = v.size.x, d = v.size.z;
    // The wall's colour goes into the name, so rims of different colours do not share one material
    // name. The added 0.28 of alpha makes up for what the scaling by 0.72 takes from an opaque
    // colour.
    const auto rim = Look::Solid("rim " + std::to_string(static_cast<int>(wallColor.r * 255)) + "-" +
                                     std::to_string(static_cast<int>(wallColor.g * 255)) + "-" +
                                     std::to_string(static_cast<int>(wallColor.b * 255)),
                                 wallColor * 0.72f + Color{0, 0, 0, 0.28f});
    // "none" leaves the roof without even a rim, while a value not matched below still gets the
    // rim and nothing on it.
    if (v.roof == "none") return;
    Piece(t, "Rim front", Look::Box(), rim, {0, top + 0.2f, 0.15f}, {w + 0.1f, 0.4f, 0.3f});
    Piece(t, "Rim back", Look::Box(), rim, {0, top + 0.2f, d - 0.15f}, {w + 0.1f, 0.4f, 0.3f});
    Piece(t, "Rim left", Look::Box(), rim, {-w * 0.5f + 0.15f, top + 0.2f, d * 0.5f}, {0.3f, 0.4f, d});
    Piece(t, "Rim right", Look::Box(), rim, {w * 0.5f - 0.15f, top + 0.2f, d * 0.5f}, {0.3f, 0.4f, d});
    // The remainder is turned into a float before 1 is taken away, so it cannot wrap. A width of
    // 10 gives an offset of -2, 0 or 2.
    const float dx = ((seed % 3U) - 1.0f) * w * 0.2f;
    if (v.roof == "tank") {
        const auto metal = Look::Solid("water tank", Color::FromHex("#8F7A66"));
        // The parts stack: legs up to 0.8 above the roof, the tank from there to 2.4, and the cone
        // on top of it.
        Piece(t, "Tank", Look::Cylinder(), metal, {dx, top + 1.6f, d * 0.55f}, {1.8f, 1.6f, 1.8f});
        Piece(t, "Tank roof", Look::Cone(), metal, {dx, top + 2.75f, d * 0.55f}, {2.0f, 0.7f, 2.0f});
        for (float x : {-0.6f, 0.6f})
            Piece(t, "Leg", Look::Box(), metal, {dx + x, top + 0.4f, d * 0.55f}, {0.12f, 0.8f, 0.12f});
    } else if (v.roof == "antenna") {
        const auto metal = Look::Solid("antenna", Color::FromHex("#5B6068"));
        Piece(t, "Mast", Look::Cylinder(), metal, {dx, top + 2.5f, d * 0.5f}, {0.12f, 5.0f, 0.12f});
        Piece(t, "Dish", Look::Sphere(), Look::Solid("dish", Color::FromHex("#E5E5E5")),
              {dx + 1.2f, top + 0.6f, d * 0.4f}, {0.9f, 0.9f, 0.3f}, {0, 30, 0});
    } else if (v.roof == "sign") {
        const auto board = Look::Glow("sign", Color::FromHex("#FF6F61"));
        // The lower edge is at 0.4 above the roof, level with the top of the rim, so the rim does
        // not cover the board.
        Piece(t, "Sign", Look::Box(), board, {0, top + 1.0f, 0.4f}, {w * 0.6f, 1.2f, 0.15f});
        Piece(t, "Sign post", Look::Box(), Look::Solid("antenna", Color::FromHex("#5B6068")),
              {0, top + 0.25f, 0.5f}, {0.15f, 0.5f, 0.15f});
    }
}

void BuildVariant(engine::Transform& t, const SceneryVariantDef& v, const ContentData& data,
                  std::uint32_t seed) {
    // A colour index out of range falls back to the nearest end of the list. The list must hold at
    // least one colour, or the clamp's upper bound drops below its lower one.
    const Color wall = data.wallColors[static_cast<std::size_t>(
        std::clamp(v.color, 0, static_cast<int>(data.wallColors.size()) - 1))];
    const auto wallMaterial = Look::Solid("wall " + std::to_string(v.color), wall);
    const Vector3 s = v.size;
    switch (v.kind) {
        // Both kinds get the same body; what stands on the roof depends on v.roof and not on the
        // kind.
        case SceneryKind::Building:
        case SceneryKind::Tank: {
            // A height of 24 with a base of 20 puts the centre at -8, so the wall runs from -20 up
            // to 4. That is how a building beside a rooftop route starts far below it.
            Piece(t, "Walls", Look::Box(), wallMaterial, {0, s.y * 0.5f - v.base, s.z * 0.5f}, s);
            SolidBox(t, "Collider", {0, s.y * 0.5f - v.base, s.z * 0.5f}, s);
            WindowGrid(t, v, seed);
            RoofDressing(t, v, wall, seed);
            if (v.base <= 0.0f) {
                // A shop front: a darker band and an awning over the ground floor.
                Piece(t, "Awning", Look::Box(),
                      Look::Solid("awning " + std::to_string(v.color), wall * 0.8f + Color{0, 0, 0, 0.2f}),
                      {0, 3.1f, -0.45f}, {s.x * 0.8f, 0.12f, 0.9f}, {-12, 0, 0});
            }
            break;
        }
        case SceneryKind::Kiosk: {
            // Stands 1 back from the slot line, which leaves room for the roof's overhang of 0.6
            // at the front. The counter at 0.98 lies just before the front face.
            Piece(t, "Kiosk", Look::Box(), wallMaterial, {0, s.y * 0.5f, s.z * 0.5f + 1.0f}, s);
            SolidBox(t, "Collider", {0, s.y * 0.5f, s.z * 0.5f + 1.0f}, s);
            Piece(t, "Roof", Look::Box(), Look::Solid("kiosk roof", Color::FromHex("#FF6F61")),
                  {0, s.y + 0.1f, s.z * 0.5f + 0.8f}, {s.x + 0.6f, 0.2f, s.z + 0.8f});
            Piece(t, "Counter", Look::Quad(), Look::Glow("lit window", Palette::kWindowLit), {0, 1.6f, 0.98f},
                  {s.x * 0.7f, 1.0f, 1.0f});
            break;
        }
        case SceneryKind::Trees: {
            const auto leaves = Look::Solid("leaves", Palette::kTree);
            const auto trunk = Look::Solid("trunk", Palette::kTrunk);
            // Only the width of the variant matters here: 8 puts the trees at -2.4 and 2.4. The
            // solid boxes follow the trunks, not the crowns or the hedge.
            for (float x : {-s.x * 0.3f, s.x * 0.3f}) {
                Piece(t, "Trunk", Look::Cylinder(), trunk, {x, 1.0f, 1.5f}, {0.3f, 2.0f, 0.3f});
                Piece(t, "Crown", Look::Sphere(), leaves, {x, 2.8f, 1.5f}, {2.4f, 2.2f, 2.4f});
                SolidBox(t, "Collider", {x, 1.0f, 1.5f}, {0.35f, 2.0f, 0.35f});
            }
            Piece(t, "Hedge", Look::RoundedBox(), leaves, {0, 0.4f, 1.5f}, {s.x * 0.9f, 0.8f, 1.0f});
            break;
        }
    }
}

engine::GameObject& BuildWindow(engine::Transform& decor, const RouteDef& r, const WindowDef& w, int index) {
    // Windows share the line and the turn of the scenery slots, so their frames sit just in front
    // of the building fronts.
    const float line = World::SlotLine(r);
    engine::Transform& t = Child(decor, "Window " + std::to_string(index),
                                 {SideSign(w.side) * line, w.y, w.z}, FacingYaw(w.side));
    // Switched off before the builder is added, so the callback is in place by the time the window
    // is first enabled. The callback captures nothing and works on the object handed to it.
    t.gameObject().SetActive(false);
    auto& lazy = t.gameObject().AddComponent<BuildOnEnable>();
    lazy.build = [](engine::GameObject& go) {
        engine::Transform& f = go.transform();
        const auto frame = Look::Solid("window frame", Color::FromHex("#F4F1EA"));
        Piece(f, "Glow", Look::Quad(), Look::Glow("big lit window", Color::FromHex("#FFD66B")),
              {0, 0, -0.05f}, {1.5f, 1.9f, 1.0f});
        Piece(f, "Frame top", Look::Box(), frame, {0, 1.0f, -0.06f}, {1.8f, 0.14f, 0.12f});
        Piece(f, "Sill", Look::Box(), frame, {0, -1.0f, -0.1f}, {1.9f, 0.12f, 0.25f});
        Piece(f, "Frame left", Look::Box(), frame, {-0.84f, 0, -0.06f}, {0.12f, 2.0f, 0.12f});
        Piece(f, "Frame right", Look::Box(), frame, {0.84f, 0, -0.06f}, {0.12f, 2.0f, 0.12f});
        Piece(f, "Bar", Look::Box(), frame, {0, 0.1f, -0.07f}, {0.06f, 1.8f, 0.06f});
        // Someone is in: a dark figure behind the glass.
        const auto shade = Look::Solid("silhouette", Color::FromHex("#3B2F3F"));
        Piece(f, "Figure", Look::RoundedBox(), shade, {0.3f, -0.45f, -0.03f}, {0.5f, 0.9f, 0.02f});
        Piece(f, "Figure head", Look::Sphere(), shade, {0.3f, 0.15f, -0.03f}, {0.32f, 0.34f, 0.02f});
    };
    return t.gameObject();
}

}  // namespace

// Takes the furthest z among stops, obstacle points and look targets, but at least 0, then adds
// the route's length or 12, whichever is larger. A furthest z of 40 with a length of 8 ends at 52.
// A route with no stops still gets a floor.
float World::FloorEnd(const RouteDef& route) {
    float far = 0.0f;
    for (const StopDef& s : route.stops) far = std::max({far, s.at.z, s.obstacleAt.z, s.lookAt.z});
    return far + std::max(route.length, 12.0f);
}

// The index is used unchecked and must name an existing route. The root is put at its origin
// first, because the obstacles below are placed through its transform.
RouteParts World::Route(int index, const ContentData& data) {
    engine::BuildScope scope;
    const RouteDef& r = data.routes[static_cast<std::size_t>(index)];
    const std::string name = "Route " + std::to_string(index);
    engine::GameObject& root = engine::GameObject::Create(name);
    root.transform().SetPosition(Origin(index));
    engine::Transform& frame = root.transform();
    auto& way = root.AddComponent<Levels::Way>();
    RouteParts parts;
    parts.way = &way;

    for (std::size_t s = 0; s < r.stops.size(); ++s) {
        const StopDef& def = r.stops[s];
        engine::Transform& stopT = Child(frame, name + " stop " + std::to_string(s), def.at);
        auto& stop = stopT.gameObject().AddComponent<Levels::WayPoint>();
        stop._moveTo = &Child(stopT, "Move to", {});
        // Stops and targets are both given in the route's frame, so the difference is the offset
        // under the stop, raised by 1.3. A stop at z 10 looking at (2, 0, 20) gets (2, 1.3, 10).
        stop._lookAt = &Child(stopT, "Look at", def.lookAt - def.at + Vector3{0, 1.3f, 0});
        stop._isGenerate = def.generate;
        stop.IsUp = def.isUp;
        // A stop with a fixed obstacle gets this point as well, not just one that generates its
        // obstacle.
        if (def.generate || def.obstacle)
            stop._generatePoint = &Child(stopT, "Obstacle point", def.obstacleAt - def.at);
        if (def.obstacle) {
            const ObstacleDef& o = data.obstacles[static_cast<std::size_t>(*def.obstacle)];
            // Takes points in world space, unlike the children above, so both go through the
            // route's transform.
            stop._obstacle = &Obstacles::Placed(
                o, data.tuning, frame.TransformPoint(def.obstacleAt), frame.TransformPoint(def.at),
                "Obstacle " + o.name + " (" + name + " stop " + std::to_string(s) + ")");
        }
        // Stops are added in the order of the route's definition.
        way._points.emplace_back(&stop);
    }

    // The route's world, built when the route is played: the bird over its street, the floor and
    // the cover along it (the scenery slots below are shells filled by the level generator).
    engine::GameObject& decor = engine::GameObject::Create(name + " world", &frame);
    // Off before the builder and the children are added, so none of the world below is active
    // while it is being assembled.
    decor.SetActive(false);
    parts.decor = &decor;
    auto& lazy = decor.AddComponent<BuildOnEnable>();
    const float end = FloorEnd(r);
    // Looks the route up again by index when it runs, so the data must not be moved or lose routes
    // in the meantime. The floor's end was worked out beforehand and is copied in.
    lazy.build = [&data, index, end](engine::GameObject& go) {
        Bird::Build(go.transform(), Origin(index));
        const RouteDef& route = data.routes[static_cast<std::size_t>(index)];
        if (route.theme == Theme::Street)
            StreetFloor(go.transform(), route, end);
        else
            RoofFloor(go.transform(), route, end, index);
        for (std::size_t i = 0; i < route.decor.size(); ++i)
            Obstacles::Cover(go.transform(), route.decor[i], static_cast<int>(i));
    };

    const float line = SlotLine(r);
    for (std::size_t k = 0; k < r.scenery.size(); ++k) {
        const ScenerySlotDef& slotDef = r.scenery[k];
        engine::Transform& slotT =
            Child(decor.transform(), "Slot " + std::to_string(k),
                  {SideSign(slotDef.side) * line, 0.0f, slotDef.z}, FacingYaw(slotDef.side));
        auto& slot = slotT.gameObject().AddComponent<Levels::Environment>();
        const ScenerySetDef& set = data.scenerySets[static_cast<std::size_t>(slotDef.set)];
        for (std::size_t v = 0; v < set.variants.size(); ++v) {
            engine::GameObject& variant =
                engine::GameObject::Create(set.name + " " + std::to_string(v), &slotT);
            // Each variant is off in its own right, so enabling the world does not build them all;
            // a variant's geometry is made once that variant is switched on too.
            variant.SetActive(false);
            // Route 2, slot 3, variant 1 gives 2031 before hashing. The numbers stay distinct
            // within a route as long as a set has at most ten variants.
            const std::uint32_t seed = Hash(
                static_cast<std::uint32_t>(index * 1000 + static_cast<int>(k) * 10 + static_cast<int>(v)));
            // The variant's definition is copied into the callback; the shared data is still
            // needed for the wall colours.
            variant.AddComponent<BuildOnEnable>().build = [&data, def = set.variants[v],
                                                           seed](engine::GameObject& go) {
                BuildVariant(go.transform(), def, data, seed);
            };
            slot._environments.emplace_back(&variant);
        }
        way._environments.emplace_back(&slot);
    }
    // Kept in the order of the route's window list. They hang under the world, so one shows only
    // when both it and the world are on.
    for (std::size_t w = 0; w < r.windows.size(); ++w)
        parts.windows.emplace_back(&BuildWindow(decor.transform(), r, r.windows[w], static_cast<int>(w)));
    return parts;
}

}  // namespace content
