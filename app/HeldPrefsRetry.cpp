/*
 * Forwards the engine's after-update step to the store's RetryHeld().
 */
#include "app/HeldPrefsRetry.h"

#include "engine/prefs/PlayerPrefs.h"

namespace app {

void HeldPrefsRetry::AfterUpdate() {
    engine::PlayerPrefs::Store().RetryHeld();
}

}  // namespace app
