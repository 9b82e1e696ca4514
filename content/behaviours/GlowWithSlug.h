#pragma once
// Keeps a bullet's glow with its slug: when an impact hides the slug the glow goes out; when the
// next flight shows the slug again, it lights again.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

namespace content {

class GlowWithSlug : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> slug;
    /// Stopped and cleared with the slug: the glow riding on the bullet.
    std::vector<engine::Ref<engine::ParticleSystem>> glows;
    void LateUpdate() override;

private:
    bool m_shown = true;
};

}  // namespace content
