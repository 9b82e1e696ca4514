#pragma once
// What the bot sees of the level being played: the level and its route (for its record), where
// the runner is on the route, and the player's bullet. Reading only.

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace app::autoplay {

/// The level the scene holds.
struct LevelView {
    int level = 0;
    /// Obstacle stops on the route and the enemies they hold.
    int stops = 0;
    int enemies = 0;
    /// Explosive props in the scene.
    int props = 0;
    /// The level's drawn layout (JSON).
    std::string layout;

    /// The number of the level the scene holds; nothing without a level generator.
    static std::optional<int> Number();
    /// The level the scene holds; nothing without a level generator.
    static std::optional<LevelView> Take();
};

/// Where the runner is on its route.
struct RunnerView {
    /// There is a runner (the player character).
    bool present = false;
    /// The index of its current stop on the route (-1 without a runner).
    int stop = -1;
    /// It has a stop to run to or hold at.
    bool onRoute = false;
    /// That stop holds an obstacle and the runner stands within `near` of its point (flat).
    bool atObstacle = false;

    /// The runner now; `near` is how close to the stop's point counts as being at it.
    static RunnerView Take(float near);
};

/// The player's bullet.
struct BulletView {
    /// The bullet's object, to tell one bullet from the next; empty without one.
    engine::Ref<engine::GameObject> object;
    bool active = false;
    /// Steering is switched on for its flights.
    bool steered = false;
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 forward;

    /// The player character's bullet now.
    static BulletView Take();
};

}  // namespace app::autoplay
