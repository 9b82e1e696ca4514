#pragma once
// How the finger steers the player's bullet: the samples the bullet keeps from frame to frame and
// the two steps it runs each frame, Rotation then Sample. A drag turns the bullet by 30 degrees
// per pixel per game second, taken from the previous frame's movement; a still finger draws the
// turn toward zero at 50 per game second; the turn is applied in the bullet's own frame, and only
// at or below the steering time scale. The bullet owns one; the autoplay bot keeps copies to
// predict it, so this is the one place the arithmetic is written.
//
// Turns are Euler angles in degrees (x: pitch about the bullet's right axis, y: yaw about its up
// axis); pointer positions are screen pixels, y up, so dragging up raises the nose.

#include <optional>

#include "engine/core/Math.h"

namespace Players {

struct BulletSteering {
    /// Steering and finger sampling work only at or below this time scale.
    static constexpr float kSteerTimeScale = 0.3f;
    /// Degrees of turn per pixel of finger movement per game second.
    static constexpr float kTurnPerPixel = 30.0f;
    /// Rate at which a still finger draws the turn toward zero, per game second.
    static constexpr float kTurnDecay = 50.0f;

    engine::Vector2 lastpos;
    engine::Vector2 newPos;
    engine::Vector2 direction;
    engine::Vector3 rot;
    bool isOnetimeSkip = false;

    /// What a held-still finger leaves of the turn after a frame of `dt` game seconds.
    static float Decay(float dt);

    /// The Rotation step: the Euler turn to apply this frame, or nothing when steering is off
    /// (`rotate` false) or the time scale is above the steering scale. Updates the kept turn.
    std::optional<engine::Vector3> Rotation(bool rotate, float timeScale, float dt);
    /// The Sample step with the pointer this frame (`held`, `screen` position). The first sample
    /// of a press only records where the finger is, so the jump from where the previous press
    /// ended is not taken as movement.
    void Sample(bool held, float timeScale, engine::Vector2 screen);
};

}  // namespace Players
