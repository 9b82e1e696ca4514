// The routes' geometry, checked from the file alone: the character's run from stop to stop keeps
// clear of every piece of cover and every barrel that a stop can hold (running into a barrel sets
// it off), and every optional window hangs on a facade whatever variant its slot shows.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "content/scene/Obstacles.h"
#include "content/scene/World.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

using content::CoverDef;
using content::CoverKind;
using content::ObstacleDef;
using content::RouteDef;
using engine::Quaternion;
using engine::Vector3;

/// A footprint on the floor: a rectangle (centre, half sizes, turned by a rotation) or a circle.
struct Footprint {
    Vector3 centre;
    Vector3 half;  // x and z used; zero for a circle of `radius`
    Quaternion rotation = Quaternion::Identity();
    float radius = 0.0f;
    std::string what;

    float Distance(Vector3 p) const {
        Vector3 d = p - centre;
        d.y = 0;
        if (radius > 0) return d.Magnitude() - radius;
        const Vector3 l = Quaternion::Inverse(rotation) * d;
        const float dx = std::max(std::fabs(l.x) - half.x, 0.0f),
                    dz = std::max(std::fabs(l.z) - half.z, 0.0f);
        return std::sqrt(dx * dx + dz * dz);
    }
};

/// The pieces of `o` standing at `at` (route frame) and facing `faceTo`.
std::vector<Footprint> FootprintsOf(const ObstacleDef& o, Vector3 at, Vector3 faceTo) {
    Vector3 face = faceTo - at;
    face.y = 0;
    const Quaternion frame = Quaternion::LookRotation(face.Normalized());
    std::vector<Footprint> out;
    for (const CoverDef& c : o.cover) {
        Footprint f;
        f.rotation = frame * Quaternion::Euler(0, c.yaw, 0);
        Vector3 centre = c.at, half{c.size.x * 0.5f, 0, c.size.z * 0.5f};
        if (c.kind == CoverKind::Balcony) {
            // The facade stands behind the slab and reaches past its ends.
            half = {c.size.x * 0.5f + 0.8f, 0, c.size.z * 0.5f + 0.25f};
            centre.z -= 0.25f;
        }
        f.centre = at + frame * centre;
        f.half = half;
        f.what = o.name + " cover";
        out.push_back(f);
    }
    for (const auto& p : o.props) {
        Footprint f;
        f.centre = at + frame * p.at;
        f.radius = 0.5f;  // the barrel's hit volume
        f.what = o.name + " barrel";
        out.push_back(f);
    }
    return out;
}

TEST(Layout, TheRunKeepsClearOfCoverAndBarrels) {
    auto data = Shipped();
    ASSERT_NE(data, nullptr);
    constexpr float kCoverClearance = 0.45f;  // the character's radius and a little
    constexpr float kBarrelClearance = 0.5f;  // the character's trigger must not touch the volume
    for (std::size_t r = 0; r < data->routes.size(); ++r) {
        const RouteDef& route = data->routes[r];
        std::vector<Footprint> pieces;
        for (const CoverDef& c : route.decor) {
            Footprint f;
            f.centre = c.at;
            f.half = {c.size.x * 0.5f, 0, c.size.z * 0.5f};
            f.rotation = Quaternion::Euler(0, c.yaw, 0);
            f.what = "route decor";
            pieces.push_back(f);
        }
        for (const auto& stop : route.stops) {
            for (std::size_t o = 0; o < data->obstacles.size(); ++o) {
                const ObstacleDef& def = data->obstacles[o];
                const bool placed = stop.obstacle && *stop.obstacle == static_cast<int>(o);
                const bool generated = stop.generate && !(stop.isUp && def.isNeedToRotate);
                if (!placed && !generated) continue;
                for (auto& f : FootprintsOf(def, stop.obstacleAt, stop.at)) pieces.push_back(f);
            }
        }
        // The run: from the spawn before the first stop through every stop.
        std::vector<Vector3> path{route.stops.front().at - Vector3{0, 0, 5}};
        for (const auto& stop : route.stops) path.push_back(stop.at);
        for (std::size_t s = 0; s + 1 < path.size(); ++s) {
            for (float t = 0; t <= 1.0f; t += 0.02f) {
                const Vector3 p = Vector3::Lerp(path[s], path[s + 1], t);
                for (const Footprint& f : pieces) {
                    const float need = f.radius > 0 ? kBarrelClearance : kCoverClearance;
                    ASSERT_GE(f.Distance(p), need)
                        << "route " << r << " (" << route.name << "), run " << s << " -> " << s + 1
                        << " passes " << f.what << " at (" << p.x << ", " << p.z << ")";
                }
            }
        }
    }
}

TEST(Layout, WindowsHangOnFacades) {
    auto data = Shipped();
    ASSERT_NE(data, nullptr);
    for (std::size_t r = 0; r < data->routes.size(); ++r) {
        const RouteDef& route = data->routes[r];
        for (std::size_t w = 0; w < route.windows.size(); ++w) {
            const auto& win = route.windows[w];
            bool onFacade = false;
            for (const auto& slot : route.scenery) {
                if (slot.side != win.side) continue;
                const auto& set = data->scenerySets[static_cast<std::size_t>(slot.set)];
                const bool every = std::all_of(set.variants.begin(), set.variants.end(), [&](const auto& v) {
                    const bool building =
                        v.kind == content::SceneryKind::Building || v.kind == content::SceneryKind::Tank;
                    return building && std::fabs(win.z - slot.z) + 0.95f <= v.size.x * 0.5f &&
                           win.y + 1.1f <= v.size.y - v.base && win.y - 1.1f >= -v.base;
                });
                onFacade = onFacade || every;
            }
            EXPECT_TRUE(onFacade) << "route " << r << " window " << w << " at z " << win.z
                                  << " has no facade behind it";
        }
    }
}

}  // namespace
}  // namespace ContentTest
