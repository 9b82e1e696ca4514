/*
 * Registers with RenderWorld while enabled and looks its particle system up on each call;
 * ParticlePass skips it when there is none.
 */
#include "engine/render/ParticleRenderer.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/render/RenderWorld.h"

namespace engine {

ParticleSystem* ParticleRenderer::System() const {
    return GetComponent<ParticleSystem>();
}

void ParticleRenderer::OnEnable() {
    RenderWorld::Get().Add(*this);
}

void ParticleRenderer::OnDisable() {
    if (!Engine::HasCurrent()) return;
    if (RenderWorld* world = Engine::Current().FindModule<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
