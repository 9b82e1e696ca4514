#pragma once
// One run of the game: settings, stores, the engine with its scenes, a backend and the loop.

#include <functional>
#include <string>

#include "app/AppOptions.h"

namespace engine {
class Engine;
}

namespace app {

struct SceneSet {
    /// Registers every scene of the content with the engine.
    std::function<void(engine::Engine&)> registerScenes;
    /// The scene to load first when the command line names none.
    std::string firstScene;
    /// Adds the designers' tools (the F5 reload) to the engine of the game; not to the
    /// validator's runs.
    std::function<void(engine::Engine&)> attachTools;
};

/// Runs the game with parsed options; returns the process exit code.
int Run(const AppOptions& options, const SceneSet& scenes);

}  // namespace app
