/*
 * Checks outline widths and keeps the component in the engine's RenderWorld while it is enabled,
 * where the Renderer looks for it each frame.
 */
#include "engine/render/Outline.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void Outline::SetWidth(float pixels) {
    // NaN fails both comparisons, so only isfinite catches it.
    if (!std::isfinite(pixels) || pixels <= 0.0f || pixels > kMaxWidth) {
        Log::Error("Outline: width {} px is outside (0, {}]; it stays {}", pixels, kMaxWidth, m_width);
        return;
    }
    m_width = pixels;
}

void Outline::OnEnable() {
    RenderWorld::Get().Add(*this);
}

void Outline::OnDisable() {
    // FindModule, unlike Get, does not create a world merely to leave it.
    if (!Engine::HasCurrent()) return;
    if (RenderWorld* world = Engine::Current().FindModule<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
