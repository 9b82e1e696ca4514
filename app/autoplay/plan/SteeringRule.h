#pragma once
// The player's bullet's steering, as the bot plans with it: the bullet's own steps (Rotation
// then Sample, on a copy of the bullet's SteeringMemory, so the arithmetic is the bullet's) and
// the inverse questions a planner asks (which drag gives a turn, what a coasting turn adds up
// to). The bot keeps one mirror per bullet, since it made every movement that bullet saw, and
// plans with copies.
//
// Turns are (x: pitch about the bullet's right axis, y: yaw about its up axis) in degrees per
// frame; a positive pitch lowers the nose. In window pixels (y down), dragging down lowers the
// nose and dragging right turns right, so a turn is simply the drag times 30 x dt.

#include "app/autoplay/view/GameRules.h"
#include "engine/core/Math.h"

namespace app::autoplay {

class SteeringRule {
public:
    /// The turn a drag of `windowDelta` pixels gives in a frame of `dt` game seconds.
    static engine::Vector2 TurnForDrag(engine::Vector2 windowDelta, float dt);
    /// The drag (window pixels) that gives `turn` in a frame of `dt` game seconds; zero for dt 0.
    static engine::Vector2 DragForTurn(engine::Vector2 turn, float dt);
    /// What a held-still finger leaves of the turn after a frame of `dt` game seconds.
    static float Decay(float dt);
    /// The turn a still finger still gives, summed over every frame to come, starting from a
    /// frame whose turn is `turn` (frames of `dt`).
    static engine::Vector2 CoastTotal(engine::Vector2 turn, float dt);

    /// The bullet's Rotation step: returns the Euler turn applied this frame (zero when steering
    /// is off or the time scale is above the steering scale) and updates the kept turn.
    static engine::Vector3 Rotation(SteeringMemory& memory, bool rotate, float timeScale, float dt);
    /// The bullet's Sample step with the pointer this frame (`held`, screen position, y up).
    static void Sample(SteeringMemory& memory, bool held, float timeScale, engine::Vector2 screen);
    /// Window pixels (y down) to screen pixels (y up) for a screen `height` pixels high.
    static engine::Vector2 ToScreen(engine::Vector2 window, float height) {
        return {window.x, height - window.y};
    }
};

}  // namespace app::autoplay
