#pragma once
// The content of the game for the app: reads the designers' file and registers the level scene.
//
//   if (!content::RegisterScenes(engine)) return 2;  // the file's problems are in the log
//   engine.LoadSceneNow(content::kLevelScene);

#include <filesystem>
#include <memory>
#include <optional>

#include "content/data/ContentData.h"
#include "game/Managers/AnalyticsSetup.h"
#include "services/config/AdsSettings.h"

namespace engine {
class Engine;
}

namespace content {

/// The name of the level scene, the first (and only) scene of the game.
inline constexpr const char* kLevelScene = "Level";

/// What the run, not the content file, gives the level scene: the ad and analytics accounts'
/// settings read by services/config, which their managers get as scene values. Ads unset: the
/// manager says ads are not configured and the game runs without them (the validator's runs).
/// Analytics unset: the manager says so and queues events beside the preference store.
struct RunSettings {
    std::optional<services::config::AdsSettings> ads;
    /// Whether a won level's deciding shot is replayed (the content's own switch still holds);
    /// off for the validator's bot unless asked for.
    bool killCam = true;
    std::optional<Managers::AnalyticsSetup> analytics;
};

/// Reads the shipped content file (ContentLoader::DefaultPath) and registers the level scene.
/// A broken file registers nothing and returns false; each problem is logged as
/// "file: /json/path: problem".
bool RegisterScenes(engine::Engine& engine);
/// The same with another file.
bool RegisterScenes(engine::Engine& engine, const std::filesystem::path& contentFile);
/// Registers the level scene built from data already read and checked, with the run's settings.
void RegisterScenes(engine::Engine& engine, std::shared_ptr<const ContentData> data, RunSettings run = {});
/// Paints the interface's pictures and synthesizes the sounds into their process-wide copies,
/// which the first scene build otherwise makes on the spot. Needs no engine; safe on another
/// thread while the window opens (a build that needs one still being made waits for it).
void PrepareAssets();
/// Builds the level scene from `data` into the current engine. `data` must outlive the scene:
/// the routes are filled in from it when they are first played.
void BuildLevelScene(const ContentData& data, const RunSettings& run = {});

}  // namespace content
