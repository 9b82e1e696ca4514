#pragma once
// The game's sounds, synthesized: the player's shot, an enemy's shot, the explosion, the win and
// the lose clips. Each is rendered once per process and shared.

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthRecipe.h"

namespace content {

class Sounds {
public:
    static engine::SynthRecipe ShotRecipe();
    static engine::SynthRecipe EnemyShotRecipe();
    static engine::SynthRecipe ExplosionRecipe();
    static engine::SynthRecipe WinRecipe();
    static engine::SynthRecipe LoseRecipe();

    static engine::AudioClipPtr Shot();
    static engine::AudioClipPtr EnemyShot();
    static engine::AudioClipPtr Explosion();
    static engine::AudioClipPtr Win();
    static engine::AudioClipPtr Lose();
};

}  // namespace content
