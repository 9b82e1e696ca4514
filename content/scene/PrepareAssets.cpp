/*
 * Paints the sprites, then requests each sound once so its clip is already cached.
 */
#include "content/Content.h"
#include "content/scene/Sounds.h"
#include "content/scene/Sprites.h"

namespace content {

void PrepareAssets() {
    PaintSprites();
    Sounds::Shot();
    Sounds::EnemyShot();
    Sounds::Explosion();
    Sounds::Win();
    Sounds::Lose();
}

}  // namespace content
