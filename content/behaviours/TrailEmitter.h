#pragma once
// Lays a bullet's trail as an unbroken line: every frame it drops puffs at even steps along the
// way the bullet went since the last frame (at 20 units a second a frame covers a third of a
// unit, far more than one puff), and none while the slug is hidden after an impact.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {
class MeshRenderer;
}

namespace content {

class TrailEmitter : public engine::Component {
public:
    /// The systems fed (world space, no emission of their own); all sit on this object.
    std::vector<engine::Ref<engine::ParticleSystem>> systems;
    engine::Ref<engine::MeshRenderer> slug;
    /// Units between two puffs.
    float spacing = 0.04f;
    /// Most puffs laid in one frame (a teleport is not a flight).
    int maxPerFrame = 60;

    void OnEnable() override;
    void LateUpdate() override;

private:
    engine::Vector3 m_last{};
};

}  // namespace content
