/*
 * Mirrors the bullet's own steering arithmetic, turning a finger drag into pitch and yaw and back
 * again. A flight step calls Rotation before Sample on the same SteeringMemory, so a drag sampled
 * in one step turns the bullet in the next.
 */
#include "app/autoplay/SteeringRule.h"

#include <algorithm>

#include "game/Players/Bullet.h"

namespace app::autoplay {

using Players::Bullet;

engine::Vector2 SteeringRule::TurnForDrag(engine::Vector2 windowDelta, float dt) {
    // Screen y is up: the bullet's pitch is -screen dy = +window dy.
    return {windowDelta.y * Bullet::kTurnPerPixel * dt, windowDelta.x * Bullet::kTurnPerPixel * dt};
}

engine::Vector2 SteeringRule::DragForTurn(engine::Vector2 turn, float dt) {
    const float perPixel = Bullet::kTurnPerPixel * dt;
    if (!(perPixel > 0.0f)) return {};
    return {turn.y / perPixel, turn.x / perPixel};
}

float SteeringRule::Decay(float dt) {
    return 1.0f - std::min(Bullet::kTurnDecay * dt, 1.0f);
}

engine::Vector2 SteeringRule::CoastTotal(engine::Vector2 turn, float dt) {
    const float a = Decay(dt);
    if (a >= 1.0f) return turn * 1e6f;  // no decay at all: it never stops
    // The sum of turn * (1 + a + a * a + ...): with a decay of 0.75 the bullet coasts through four
    // times the turn.
    return turn / (1.0f - a);
}

engine::Vector3 SteeringRule::Rotation(SteeringMemory& m, bool rotate, float timeScale, float dt) {
    if (!rotate || timeScale > Bullet::kSteerTimeScale) return {};
    // A still finger does not stop the turn at once; it fades by Decay with each step.
    if (m.lastpos == m.newPos) {
        m.rot = m.rot * Decay(dt);
    } else {
        m.rot = engine::Vector3(-m.direction.y * Bullet::kTurnPerPixel * dt,
                                m.direction.x * Bullet::kTurnPerPixel * dt, 0.0f);
    }
    return m.rot;
}

void SteeringRule::Sample(SteeringMemory& m, bool held, float timeScale, engine::Vector2 screen) {
    if (!held || !(timeScale < Bullet::kSteerTimeScale)) {
        m.isOnetimeSkip = false;
        return;
    }
    m.lastpos = m.newPos;
    m.newPos = screen;
    if (m.isOnetimeSkip) {
        m.direction = m.newPos - m.lastpos;
    } else {
        m.isOnetimeSkip = true;
    }
}

}  // namespace app::autoplay
