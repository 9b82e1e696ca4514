/*
 * Compares the slug renderer's enabled state with the one last seen and plays or stops the glows
 * only on a change, so they are not restarted every frame. A missing slug counts as hidden.
 */
#include "content/behaviours/GlowWithSlug.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"

namespace content {

void GlowWithSlug::LateUpdate() {
    const bool shown = slug && slug->Enabled();
    if (shown == m_shown) return;
    m_shown = shown;
    for (const auto& g : glows)
        if (g) shown ? g->Play() : g->Stop(true, true);
}

}  // namespace content
