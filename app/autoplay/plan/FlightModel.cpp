/*
 * Advances a predicted bullet by one frame and tells when it stops closing in on its target.
 */
#include "app/autoplay/plan/FlightModel.h"

namespace app::autoplay {

float FlightModel::Margin(engine::Vector3 position, const NearTarget& target) {
    if (!target.position) return std::numeric_limits<float>::infinity();
    return engine::Vector3::Distance(position, *target.position) - target.distance;
}

bool FlightModel::Step(FlightState& s, const FlightFrame& frame, const NearTarget& target) {
    s.position += s.Forward() * (s.speed * frame.dt);
    // Uses the memory before Sample adds this frame's pointer, so new input steers from the next
    // frame on.
    const engine::Vector3 turn = SteeringRule::Rotation(s.memory, s.rotate, frame.timeScale, frame.dt);
    if (turn != engine::Vector3{}) s.rotation = (s.rotation * engine::Quaternion::Euler(turn)).Normalized();
    SteeringRule::Sample(s.memory, frame.held, frame.timeScale, frame.screen);
    if (!target.position) return false;
    const float d = Margin(s.position, target);
    // Margins of 3.0 then 3.2 raise it, as does reaching 0.
    const bool near = d > s.margin || d <= 0.0f;
    s.margin = d;
    if (near) s.rotate = false;
    return near;
}

}  // namespace app::autoplay
