#pragma once
// The status of a level scene; LevelManager::ChangeGameStatus announces its changes.

#include <cstdint>

namespace Levels {

enum class GameStatusType : std::int32_t { Start = 0, Play = 1, Win = 2, Lose = 3 };

/// "Start", "Play", "Win" or "Lose"; "Unknown" for a value outside the enumeration.
const char* GameStatusName(GameStatusType status);

}  // namespace Levels
