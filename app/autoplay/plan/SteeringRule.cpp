#include "app/autoplay/plan/SteeringRule.h"

namespace app::autoplay {

engine::Vector2 SteeringRule::TurnForDrag(engine::Vector2 windowDelta, float dt) {
    // Screen y is up: the bullet's pitch is -screen dy = +window dy.
    return {windowDelta.y * kTurnPerPixel * dt, windowDelta.x * kTurnPerPixel * dt};
}

engine::Vector2 SteeringRule::DragForTurn(engine::Vector2 turn, float dt) {
    const float perPixel = kTurnPerPixel * dt;
    if (!(perPixel > 0.0f)) return {};
    return {turn.y / perPixel, turn.x / perPixel};
}

float SteeringRule::Decay(float dt) {
    return SteeringMemory::Decay(dt);
}

engine::Vector2 SteeringRule::CoastTotal(engine::Vector2 turn, float dt) {
    const float a = Decay(dt);
    if (a >= 1.0f) return turn * 1e6f;  // no decay at all: it never stops
    return turn / (1.0f - a);
}

engine::Vector3 SteeringRule::Rotation(SteeringMemory& m, bool rotate, float timeScale, float dt) {
    return m.Rotation(rotate, timeScale, dt).value_or(engine::Vector3{});
}

void SteeringRule::Sample(SteeringMemory& m, bool held, float timeScale, engine::Vector2 screen) {
    m.Sample(held, timeScale, screen);
}

}  // namespace app::autoplay
