/*
 * Adds a light to the RenderWorld while it is enabled and checks its intensity before storing it.
 */
#include "engine/render/Light.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void Light::SetIntensity(float intensity) {
    // Tested first because NaN would pass both range comparisons below.
    if (!std::isfinite(intensity)) {
        Log::Error("Light '{}': intensity {} is not a number; it stays {}", Name(), intensity, m_intensity);
        return;
    }
    if (intensity < 0.0f || intensity > 8.0f) {
        Log::Warning("Light '{}': intensity {} clamped to 0..8", Name(), intensity);
    }
    m_intensity = Mathf::Clamp(intensity, 0.0f, 8.0f);
}

void Light::OnEnable() {
    RenderWorld::Get().Add(*this);
}

void Light::OnDisable() {
    // With no current engine or no RenderWorld module there is nothing to leave.
    if (!Engine::HasCurrent()) return;
    if (RenderWorld* world = Engine::Current().FindModule<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
