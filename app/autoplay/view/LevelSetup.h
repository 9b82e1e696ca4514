#pragma once
// The two things a headless level run sets in the game before its engine starts, and undoes
// after: the stored level the first scene opens at, and an analytics sink that sends nothing.
// Kept beside the views so the run layer needs no game header.

#include <filesystem>

namespace app::autoplay {

/// Stores `level` as the level the game opens at (the preference store must be open).
void StoreLevelToPlay(int level);
/// Points the game's analytics at an offline queue in `dir`.
void ConfigureOfflineAnalytics(const std::filesystem::path& dir);
/// Undoes ConfigureOfflineAnalytics.
void ResetAnalytics();

}  // namespace app::autoplay
