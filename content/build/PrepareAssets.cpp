/*
 * Paints the sprites, then requests five sounds up front, discarding whatever the getters return.
 */
#include "content/Content.h"
#include "content/build/Sounds.h"
#include "content/build/Sprites.h"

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
