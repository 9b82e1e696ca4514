#pragma once
// One frame of the player's bullet in flight, as the bot predicts it: the same steps in the same
// order as Players::Bullet::Update (move along its nose, turn by the steering rule, sample the
// finger, test the near-target condition). Contacts are not modelled here (see FlightProbe).

#include <limits>
#include <optional>

#include "app/autoplay/plan/SteeringRule.h"
#include "app/autoplay/view/GameRules.h"
#include "app/autoplay/view/NearTarget.h"
#include "engine/core/Math.h"

namespace app::autoplay {

struct FlightState {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float speed = kBulletSpeed;
    /// Steering is on for this flight (off for good after the near-target event).
    bool rotate = true;
    /// The near-target margin of the previous frame.
    float margin = std::numeric_limits<float>::infinity();
    SteeringMemory memory;

    engine::Vector3 Forward() const { return rotation * engine::Vector3::Forward(); }
};

/// What the bullet sees in one frame.
struct FlightFrame {
    /// Game seconds of the frame.
    float dt = 0.0f;
    /// The time scale the bullet reads in its update.
    float timeScale = 1.0f;
    bool held = false;
    /// The pointer, screen pixels (y up).
    engine::Vector2 screen;
};

class FlightModel {
public:
    /// Runs one frame; true when the near-target event is raised in it (the first raise also
    /// switches steering off, as the bullet's own subscriber does).
    static bool Step(FlightState& state, const FlightFrame& frame, const NearTarget& target);
    /// The margin by which the bullet at `position` is farther from the target than the
    /// near-target distance (+infinity without a target).
    static float Margin(engine::Vector3 position, const NearTarget& target);
};

}  // namespace app::autoplay
