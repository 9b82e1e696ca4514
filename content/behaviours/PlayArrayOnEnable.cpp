/*
 * Calls PLay on the group at each enable; if the group is not set, a warning carrying Name() is
 * logged instead.
 */
#include "content/behaviours/PlayArrayOnEnable.h"

#include "engine/core/Log.h"
#include "game/Other/ParticleArray.h"

namespace content {

void PlayArrayOnEnable::OnEnable() {
    if (Other::ParticleArray* group = effects.Get())
        group->PLay();
    else
        engine::Log::Warning("PlayArrayOnEnable '{}': no particle group to play", Name());
}

}  // namespace content
