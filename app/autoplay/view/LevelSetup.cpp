/*
 * Passes a headless run's level and data directory on to the preference store and offline
 * analytics.
 */
#include "app/autoplay/view/LevelSetup.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"

namespace app::autoplay {

void StoreLevelToPlay(int level) {
    // Overwrites any level already stored under this key.
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, level);
}

Managers::AnalyticsSetup HeadlessRunAnalytics(const std::filesystem::path& dir) {
    return Managers::OfflineAnalytics(dir, "a headless autoplay run");
}

}  // namespace app::autoplay
