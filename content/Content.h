#pragma once
// The content of the game for the app: reads the designers' file and registers the level scene.
//
//   if (!content::RegisterScenes(engine)) return 2;  // the file's problems are in the log
//   engine.LoadSceneNow(content::kLevelScene);

#include <filesystem>
#include <memory>

#include "content/data/ContentData.h"

namespace engine {
class Engine;
}

namespace content {

/// The name of the level scene, the first (and only) scene of the game.
inline constexpr const char* kLevelScene = "Level";

/// Reads the shipped content file (ContentLoader::DefaultPath) and registers the level scene.
/// A broken file registers nothing and returns false; each problem is logged as
/// "file: /json/path: problem".
bool RegisterScenes(engine::Engine& engine);
/// The same with another file.
bool RegisterScenes(engine::Engine& engine, const std::filesystem::path& contentFile);
/// Registers the level scene built from data already read and checked.
void RegisterScenes(engine::Engine& engine, std::shared_ptr<const ContentData> data);
/// Paints the interface's pictures and synthesizes the sounds into their process-wide copies,
/// which the first scene build otherwise makes on the spot. Needs no engine; safe on another
/// thread while the window opens (a build that needs one still being made waits for it).
void PrepareAssets();
/// Builds the level scene from `data` into the current engine. `data` must outlive the scene:
/// the routes are filled in from it when they are first played.
void BuildLevelScene(const ContentData& data);

}  // namespace content
