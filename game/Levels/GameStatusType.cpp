/*
 * Maps a status to fixed text; the switch has no default, so a value cast from outside the
 * enumeration reaches the last return.
 */
#include "game/Levels/GameStatusType.h"

namespace Levels {

const char* GameStatusName(GameStatusType status) {
    switch (status) {
        case GameStatusType::Start:
            return "Start";
        case GameStatusType::Play:
            return "Play";
        case GameStatusType::Win:
            return "Win";
        case GameStatusType::Lose:
            return "Lose";
    }
    return "Unknown";
}

}  // namespace Levels
