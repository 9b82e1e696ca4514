/*
 * Keeps the first instance; a later one destroys its whole object.
 */
#include "game/Levels/LevelConst.h"

namespace Levels {

void LevelConst::Awake() {
    if (Instance) {
        Destroy(&gameObject());
        return;
    }
    Instance = this;
}

}  // namespace Levels
