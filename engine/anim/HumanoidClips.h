#pragma once
// The humanoid's clips, made procedurally from a few key poses each: Run, Walk, Stay and Dance
// loop; Fire, Dead and StandUp play once and hold their last pose. Key times scale with the
// clip's length, so a designer changing a length keeps the motion's shape.

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanoidClipLengths.h"

namespace engine {

class HumanoidClips {
public:
    static constexpr const char* kRun = "Run";
    static constexpr const char* kWalk = "Walk";
    static constexpr const char* kStay = "Stay";
    static constexpr const char* kFire = "Fire";
    static constexpr const char* kDead = "Dead";
    static constexpr const char* kStandUp = "StandUp";
    static constexpr const char* kDance = "Dance";

    /// The clip `name` at `length` seconds; nullptr (logged) for a name not listed above.
    static std::shared_ptr<AnimationClip> Make(const std::string& name, float length);
    /// A controller with one state per clip, named like it, in the order Run, Walk, Stay, Fire,
    /// Dead, StandUp, Dance; "Stay" is the default state. Bad lengths fall back (see Checked).
    static std::shared_ptr<AnimatorController> Controller(const HumanoidClipLengths& lengths = {});
};

}  // namespace engine
