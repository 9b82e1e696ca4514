#pragma once
// Where the kill-cam looks from: beside the bullet's path, orbiting the last kill. It starts
// behind and to one side of the bullet, so the bullet is seen closing in, and swings round to
// its side as the enemies fall. Plain geometry, no scene.

#include "engine/core/Math.h"

namespace content {

class KillCamPath {
public:
    /// `focus`: the last kill; `heading`: the bullet's flight direction there (flattened; a
    /// zero vector reads as +z); `side` +1 orbits on the bullet's right, -1 on its left.
    KillCamPath(engine::Vector3 focus, engine::Vector3 heading, float side);

    /// The camera's position at `progress` (0 at the start of the replay, 1 at its end).
    engine::Vector3 PositionAt(float progress) const;
    /// Where the camera looks at `progress`, from the bullet's position then: the bullet until
    /// the kill (`killProgress`), then the focus; never farther than `kReach` from the focus.
    engine::Vector3 TargetAt(float progress, float killProgress, engine::Vector3 bullet) const;

    engine::Vector3 Focus() const { return m_focus; }
    engine::Vector3 Heading() const { return m_heading; }

    static constexpr float kRadius = 4.6f;
    static constexpr float kReach = 7.0f;

private:
    engine::Vector3 m_focus;
    engine::Vector3 m_heading;
    engine::Vector3 m_side;
};

}  // namespace content
