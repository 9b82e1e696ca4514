#pragma once
// The level's contact layers. An enemy's own trigger stands where its ragdoll, the cover behind
// it, a barrel beside it and other enemies also are: on a layer of its own it only ever meets
// what flies through it, the bullets and the blasts of barrels, which sit on the shot layer.
// Everything else stays on layer 0.

namespace content {

class ContactLayers {
public:
    /// Bullets and blast volumes.
    static constexpr int kShots = 8;
    /// Enemies' own triggers.
    static constexpr int kEnemySense = 9;

    /// Sets the current scene's physics so the enemy-sense layer pairs with the shot layer only.
    static void Apply();
};

}  // namespace content
