#pragma once
// The game's own numbers and rules the bot plans and acts with, taken from the game so they are
// written once: the bullet's steering (the value type the bullet owns; the bot keeps copies to
// predict it), its speed and the end of its flight, and the runner's arming delay.

#include "game/Players/Bullet.h"
#include "game/Players/BulletSteering.h"
#include "game/Players/Player.h"

namespace app::autoplay {

/// The finger samples and the turn the bullet carries from frame to frame.
using SteeringMemory = Players::BulletSteering;

/// Steering and finger sampling work only at or below this time scale.
inline constexpr float kSteerTimeScale = Players::BulletSteering::kSteerTimeScale;
/// Degrees of turn per pixel of finger movement per game second.
inline constexpr float kTurnPerPixel = Players::BulletSteering::kTurnPerPixel;
/// The bullet's flight speed, units per game second.
inline constexpr float kBulletSpeed = Players::Bullet::kSpeed;
/// Game seconds from the near-target event (or an impact) to the end of the flight.
inline constexpr float kFlightAfterNear = Players::Bullet::kFinishDelay;
/// Game seconds from the runner's arrival at an obstacle stop to the tap hint.
inline constexpr float kArmTapDelay = Players::Player::kArmTapDelay;

}  // namespace app::autoplay
