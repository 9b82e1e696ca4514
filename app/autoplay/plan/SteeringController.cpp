/*
 * Picks one frame's finger movement by looking two frames ahead. Decide plays the coming frame on
 * a copy of the flight state, because a new movement can no longer change that frame's turn, then
 * asks the aim function for a target from the position after it. Two futures are tried on copies
 * of the steering memory, a still finger and one movement, and each is scored by the degrees of
 * error left once its turn has died away. Nothing is kept between calls, so the caller's state has
 * to carry the up-to-date memory.
 */
#include "app/autoplay/plan/SteeringController.h"

#include <algorithm>
#include <cmath>

namespace app::autoplay {

// Works in the bullet's own frame, where the nose is +z: a local direction of (0, -1, 1) gives
// pitch 45, nose down, and yaw 0. A direction of no length gives no turn.
engine::Vector2 SteeringController::AngleTo(engine::Quaternion rotation, engine::Vector3 direction) {
    const engine::Vector3 v = engine::Quaternion::Inverse(rotation) * direction;
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    if (flat < 1e-9f && std::abs(v.y) < 1e-9f) return {};
    const float yaw = std::atan2(v.x, v.z) * engine::Mathf::kRad2Deg;
    const float pitch = std::atan2(-v.y, flat) * engine::Mathf::kRad2Deg;
    return {pitch, yaw};
}

namespace {

// The drag after cutting it to the finger's allowance and the window.
engine::Vector2 Reachable(engine::Vector2 drag, const FingerRoom& f) {
    // Scaling keeps the heading of the drag: (30, 40) with 25 pixels allowed becomes (15, 20). The
    // clamp after it works on each axis alone, so at an edge the heading can change.
    const float length = drag.Magnitude();
    if (length > f.allowance && length > 0.0f) drag = drag * (f.allowance / length);
    const engine::Vector2 to{engine::Mathf::Clamp(f.position.x + drag.x, f.min.x, f.max.x),
                             engine::Mathf::Clamp(f.position.y + drag.y, f.min.y, f.max.y)};
    return to - f.position;
}

// Pixels left toward the edge `drag` heads for.
float Room(engine::Vector2 drag, const FingerRoom& f) {
    float room = 1e6f;
    if (drag.x > 0) room = std::min(room, f.max.x - f.position.x);
    if (drag.x < 0) room = std::min(room, f.position.x - f.min.x);
    if (drag.y > 0) room = std::min(room, f.max.y - f.position.y);
    if (drag.y < 0) room = std::min(room, f.position.y - f.min.y);
    // The floor of one pixel keeps the edge price finite when the finger is already at the edge.
    return std::max(room, 1.0f);
}

// The turn of the frame after next if the finger makes `drag` now.
engine::Vector2 TurnAfter(SteeringMemory memory, const FingerRoom& f, const FrameOutlook& o, bool rotate,
                          engine::Vector2 drag) {
    SteeringRule::Sample(memory, f.held, o.scaleNext,
                         SteeringRule::ToScreen(f.position + drag, f.screenHeight));
    const engine::Vector3 turn = SteeringRule::Rotation(memory, rotate, o.scaleAfter, o.dtAfter);
    return {turn.x, turn.y};
}

}  // namespace

SteeringDecision SteeringController::Decide(const FlightState& state, const FingerRoom& finger,
                                            const FrameOutlook& outlook, const AimFunction& aim) {
    SteeringDecision decision;
    // The next frame: its move and its turn are already settled.
    FlightState next = state;
    next.position += next.Forward() * (next.speed * outlook.dtNext);
    // This call also updates next.memory, which both trials below start from, so it has to run
    // even when the turn comes out zero.
    const engine::Vector3 fixedTurn =
        SteeringRule::Rotation(next.memory, next.rotate, outlook.scaleNext, outlook.dtNext);
    if (fixedTurn != engine::Vector3{})
        next.rotation = (next.rotation * engine::Quaternion::Euler(fixedTurn)).Normalized();
    // The frame after moves before it turns.
    const engine::Vector3 at = next.position + next.Forward() * (next.speed * outlook.dtAfter);
    const engine::Vector3 target = aim(at, next.Forward());
    decision.error = AngleTo(next.rotation, target - at);

    const bool steerable = finger.held && next.rotate && outlook.scaleNext < 0.3f &&
                           outlook.scaleAfter <= 0.3f && outlook.dtAfter > 0.0f;
    // The error is already filled in here, while drag and turn stay zero.
    if (!steerable) return decision;

    const engine::Vector2 e = decision.error;
    auto total = [&](engine::Vector2 turn) { return SteeringRule::CoastTotal(turn, outlook.dtAfter); };

    // Hold still.
    const engine::Vector2 holdTurn = TurnAfter(next.memory, finger, outlook, next.rotate, {});
    const float holdCost = (e - total(holdTurn)).Magnitude();

    // A movement whose turn and die-away add up to the error.
    const float a = SteeringRule::Decay(outlook.dtAfter);
    // The turns to come shrink by the factor a each frame, so the first must be (1 - a) of the
    // error. With a = 0.75 and 8 degrees to go, 2 + 1.5 + 1.125 and so on adds up to 8.
    engine::Vector2 wanted = SteeringRule::DragForTurn(e * (1.0f - a), outlook.dtAfter);
    if (wanted.Magnitude() < kSmallestMove) {
        wanted = wanted.Magnitude() > 0.0f ? wanted.Normalized() * kSmallestMove
                                           : engine::Vector2{kSmallestMove, 0.0f};
    }
    const engine::Vector2 drag = Reachable(wanted, finger);
    float moveCost = 1e30f;
    engine::Vector2 moveTurn;
    // A drag cut to almost nothing by the allowance or an edge is not weighed; its cost stays huge
    // and holding wins.
    if (drag.Magnitude() >= kSmallestMove * 0.5f) {
        moveTurn = TurnAfter(next.memory, finger, outlook, next.rotate, drag);
        // With 100 pixels of room a pixel costs 0.08 + 0.25 = 0.33 degrees, so a 10 pixel drag
        // must save more than 3.3.
        const float price = kBasePixelPrice + kEdgePixelPrice / Room(drag, finger);
        moveCost = (e - total(moveTurn)).Magnitude() + price * drag.Magnitude();
    }
    if (moveCost < holdCost) {
        decision.drag = drag;
        decision.turn = moveTurn;
    } else {
        decision.turn = holdTurn;
    }
    return decision;
}

}  // namespace app::autoplay
