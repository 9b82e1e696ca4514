#pragma once
// What AnimateButton does with its object; only Scale animates, the others leave it still.

#include <cstdint>

namespace UI {

enum class AnimationState : std::int32_t { Scale = 0, Rotate = 1, Transparency = 2, Move = 3 };

}  // namespace UI
