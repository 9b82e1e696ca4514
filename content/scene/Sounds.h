#pragma once
// The game's sounds, synthesized: the player's shot, an enemy's shot, the explosion, the whoosh
// into and out of slow motion, the hits (body, head, the runner), the coin tick, the button click,
// the win and the lose clips. Each is rendered once per process and shared.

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
    static engine::SynthRecipe WhooshInRecipe();
    static engine::SynthRecipe WhooshOutRecipe();
    static engine::SynthRecipe BodyHitRecipe();
    static engine::SynthRecipe HeadHitRecipe();
    static engine::SynthRecipe CoinTickRecipe();
    static engine::SynthRecipe RunnerHitRecipe();
    static engine::SynthRecipe ClickRecipe();

    static engine::AudioClipPtr Shot();
    static engine::AudioClipPtr EnemyShot();
    static engine::AudioClipPtr Explosion();
    static engine::AudioClipPtr Win();
    static engine::AudioClipPtr Lose();
    static engine::AudioClipPtr WhooshIn();
    static engine::AudioClipPtr WhooshOut();
    static engine::AudioClipPtr BodyHit();
    static engine::AudioClipPtr HeadHit();
    static engine::AudioClipPtr CoinTick();
    static engine::AudioClipPtr RunnerHit();
    static engine::AudioClipPtr Click();
};

}  // namespace content
