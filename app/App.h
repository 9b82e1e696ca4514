#pragma once
// One run of the game: settings, stores, the engine with its scenes, a backend and the loop.

#include <functional>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "game/Managers/AnalyticsSetup.h"
#include "services/config/AdsSettings.h"

namespace engine {
class Engine;
}

namespace app {

struct SceneSet {
    /// The run's account settings, handed to the scenes for their advertising and analytics
    /// managers.
    struct Accounts {
        /// None in the validator's runs (ads not configured).
        std::optional<services::config::AdsSettings> ads;
        /// Offline in the validator's runs, each with its queue in its own data directory.
        std::optional<Managers::AnalyticsSetup> analytics;
    };
    /// Registers every scene of the content with the engine.
    std::function<void(engine::Engine&, const Accounts&)> registerScenes;
    /// The scene to load first when the command line names none.
    std::string firstScene;
    /// Adds the designers' tools (the F5 reload) to the engine of the game; not to the
    /// validator's runs. Scenes they register again get the same settings.
    std::function<void(engine::Engine&, const Accounts&)> attachTools;
    /// The level file's ContentHash: replays name it, and refuse to play on another.
    std::string contentHash;
};

/// Runs the game with parsed options; returns the process exit code.
int Run(const AppOptions& options, const SceneSet& scenes);

}  // namespace app
