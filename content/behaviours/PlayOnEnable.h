#pragma once
// Plays a clip through the level's sound manager each time its object is switched on: the blast
// of a prop when its effect appears, an enemy's shot when its bullet leaves the gun. Going through
// AudioManager keeps the player's sound switch in charge.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace content {

class PlayOnEnable : public engine::Component {
public:
    engine::AudioClipPtr clip;
    /// Plays `clip` once; nothing (silently) when the scene has no sound manager.
    void OnEnable() override;
};

}  // namespace content
