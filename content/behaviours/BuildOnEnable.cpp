/*
 * Sets the flag and empties `build` before running the builder, so enabling again, even during the
 * build, does nothing.
 */
#include "content/behaviours/BuildOnEnable.h"

#include "engine/core/Engine.h"

namespace content {

void BuildOnEnable::OnEnable() {
    if (m_built) return;
    m_built = true;
    if (!build) return;
    std::function<void(engine::GameObject&)> once = std::move(build);
    build = nullptr;
    engine::BuildScope scope;
    once(gameObject());
}

}  // namespace content
