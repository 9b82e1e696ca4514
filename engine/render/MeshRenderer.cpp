/*
 * Adds a mesh renderer to the RenderWorld when it is enabled and removes it when it is disabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void MeshRenderer::OnEnable() {
    RenderWorld::Get().Add(*this);
}

void MeshRenderer::OnDisable() {
    if (!Engine::HasCurrent()) return;
    if (RenderWorld* world = Engine::Current().FindModule<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
