#pragma once
// What a headless level run sets in the game before its engine starts: the stored level the
// first scene opens at, and the analytics its scene gets, which send nothing. Kept beside the
// views so the run layer needs no game header.

#include <filesystem>

#include "game/Managers/AnalyticsSetup.h"

namespace app::autoplay {

/// Stores `level` as the level the game opens at (the preference store must be open).
void StoreLevelToPlay(int level);
/// An offline analytics account for a run whose queue goes into its data directory `dir`.
Managers::AnalyticsSetup HeadlessRunAnalytics(const std::filesystem::path& dir);

}  // namespace app::autoplay
