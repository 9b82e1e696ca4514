/*
 * GenerateEnvironment and SelectEnvironment share one activation path: the first draws a number
 * and hands it to the second, then returns it so the caller can keep it and ask for the same
 * variant again. Neither switches off a variant activated before.
 */
#include "game/Levels/Environment.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Levels {

int Environment::GenerateEnvironment() {
    const int count = static_cast<int>(_environments.size());
    if (count == 0) {
        engine::Log::Error("Environment '{}': no scenery variants to choose from; nothing is shown", Name());
        return 0;
    }
    // The upper end is exclusive: three variants give 0, 1 or 2.
    const int id = engine::Random::Range(0, count);
    SelectEnvironment(id);
    return id;
}

void Environment::SelectEnvironment(int id) {
    const int count = static_cast<int>(_environments.size());
    if (count == 0) {
        engine::Log::Error("Environment '{}': no scenery variants; variant {} cannot be shown", Name(), id);
        return;
    }
    if (id < 0) {
        engine::Log::Warning("Environment '{}': variant {} is negative; variant 0 is shown", Name(), id);
        id = 0;
    } else if (id >= count) {
        // An id past the end falls back without a log line: with three variants, 5 shows variant
        // 0.
        id = 0;
    }
    if (engine::GameObject* variant = _environments[static_cast<std::size_t>(id)].Get())
        variant->SetActive(true);
    else
        engine::Log::Error("Environment '{}': variant {} is missing from the scene", Name(), id);
}

}  // namespace Levels
