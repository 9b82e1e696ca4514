/*
 * Passes a headless run's settings to the game: the level goes into the preference store under the
 * game's own key, and the analytics manager receives settings that carry an offline reason.
 */
#include "app/autoplay/view/LevelSetup.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "game/Managers/AmplitudeManager.h"
#include "services/config/AnalyticsSettings.h"

namespace app::autoplay {

void StoreLevelToPlay(int level) {
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, level);
}

void ConfigureOfflineAnalytics(const std::filesystem::path& dir) {
    services::config::AnalyticsSettings offline;
    offline.offlineReason = "a headless autoplay run";
    Managers::AmplitudeManager::Configure(offline, dir);
}

void ResetAnalytics() {
    Managers::AmplitudeManager::ResetConfiguration();
}

}  // namespace app::autoplay
