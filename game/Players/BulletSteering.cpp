/*
 * Turns pointer samples into a per-frame turn: Sample keeps the last two positions and their
 * difference, and Rotation, run before it, works from what the previous frame stored.
 */
#include "game/Players/BulletSteering.h"

#include <algorithm>

namespace Players {

// At dt 0.01 half the turn is left; from 0.02 on the cap leaves zero, where an uncapped blend
// would go negative and reverse the turn.
float BulletSteering::Decay(float dt) {
    // A slerp of the turn toward zero is this linear blend.
    return 1.0f - std::min(kTurnDecay * dt, 1.0f);
}

std::optional<engine::Vector3> BulletSteering::Rotation(bool rotate, float timeScale, float dt) {
    if (!rotate || timeScale > kSteerTimeScale) return std::nullopt;
    if (lastpos == newPos) {
        rot = rot * Decay(dt);
    } else {
        rot = engine::Vector3(-direction.y * kTurnPerPixel * dt, direction.x * kTurnPerPixel * dt, 0.0f);
    }
    return rot;
}

void BulletSteering::Sample(bool held, float timeScale, engine::Vector2 screen) {
    if (!held || !(timeScale < kSteerTimeScale)) {
        isOnetimeSkip = false;
        return;
    }
    lastpos = newPos;
    newPos = screen;
    if (isOnetimeSkip) {
        direction = newPos - lastpos;
    } else {
        isOnetimeSkip = true;
    }
}

}  // namespace Players
