#pragma once
// The interface's pictures, painted in code into the engine's sprite atlas: icons for the
// settings, sound, vibration, restart and rewarded continue, the tutorial hand and arrows, the
// coin, the done marker of the progress bar, the slow-motion hourglass and the close cross.

namespace content {

namespace SpriteNames {
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kHand = "hand";
inline constexpr const char* kArrowLeft = "arrow-left";
inline constexpr const char* kArrowRight = "arrow-right";
inline constexpr const char* kGear = "gear";
inline constexpr const char* kSoundOn = "sound-on";
inline constexpr const char* kSoundOff = "sound-off";
inline constexpr const char* kVibrationOn = "vibration-on";
inline constexpr const char* kVibrationOff = "vibration-off";
inline constexpr const char* kRestart = "restart";
inline constexpr const char* kRewarded = "rewarded";
inline constexpr const char* kMarker = "marker";
inline constexpr const char* kMarkerDone = "marker-done";
inline constexpr const char* kSkull = "skull";
inline constexpr const char* kJoystickBase = "joystick-base";
inline constexpr const char* kJoystickKnob = "joystick-knob";
inline constexpr const char* kHourglass = "hourglass";
inline constexpr const char* kClose = "close";
}  // namespace SpriteNames

/// Paints every picture into the current engine's atlas (once per engine).
void AddSprites();
/// Paints the pictures into the process's own copy only (no engine needed; any thread), so the
/// first AddSprites just copies them.
void PaintSprites();

}  // namespace content
