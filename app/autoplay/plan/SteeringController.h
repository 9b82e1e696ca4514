#pragma once
// Turns a heading error into a finger movement, through the steering rule. Each frame, after the
// bullet has moved, it predicts the next frame (whose turn is already fixed by the finger's last
// movement), measures the angle from the predicted nose to the aim point in the bullet's own
// frame, and chooses between holding the finger still (the turn dies away by itself) and a new
// movement whose turn, with the die-away that follows, adds up to that angle. A movement costs
// pixels of the screen the finger may run out of, so it is chosen only when it helps more than
// it costs; what a finger cannot do (speed, the window's edges) is cut before it is weighed.

#include <functional>

#include "app/autoplay/plan/FlightModel.h"
#include "engine/core/Math.h"

namespace app::autoplay {

/// What the finger may do this frame.
struct FingerRoom {
    engine::Vector2 position;  ///< window pixels, y down
    engine::Vector2 min;       ///< reachable corner, window pixels
    engine::Vector2 max;
    float allowance = 0.0f;  ///< pixels it may still move this frame
    float screenHeight = 1280.0f;
    bool held = true;
};

/// Game seconds and time scale of the next two frames (the one the movement is sampled in, and
/// the one whose turn it sets).
struct FrameOutlook {
    float dtNext = 0.0f;
    float scaleNext = 1.0f;
    float dtAfter = 0.0f;
    float scaleAfter = 1.0f;
};

struct SteeringDecision {
    /// The movement to make now (window pixels); zero to hold still.
    engine::Vector2 drag;
    /// The angle (pitch, yaw) from the predicted nose to the aim point, degrees.
    engine::Vector2 error;
    /// The turn the bullet will apply in the frame after next, degrees.
    engine::Vector2 turn;
};

class SteeringController {
public:
    /// The aim point for a predicted position and nose (world units).
    using AimFunction = std::function<engine::Vector3(engine::Vector3 position, engine::Vector3 forward)>;

    /// Pixels of movement weighed against degrees of error: a base price plus a price that grows
    /// as the finger nears the edge it moves toward.
    static constexpr float kBasePixelPrice = 0.08f;
    static constexpr float kEdgePixelPrice = 25.0f;
    /// A movement smaller than this (pixels) is stretched to it, so the bullet sees a movement.
    static constexpr float kSmallestMove = 0.01f;

    /// `state` is the bullet after this frame with the bot's mirror of its samples.
    static SteeringDecision Decide(const FlightState& state, const FingerRoom& finger,
                                   const FrameOutlook& outlook, const AimFunction& aim);
    /// The (pitch, yaw) in degrees that turns the nose of `rotation` toward `direction`.
    static engine::Vector2 AngleTo(engine::Quaternion rotation, engine::Vector3 direction);
};

}  // namespace app::autoplay
