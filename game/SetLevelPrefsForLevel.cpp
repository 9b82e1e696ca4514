/*
 * Writes the configured level number into the prefs when the A key goes down.
 */
#include "game/SetLevelPrefsForLevel.h"

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"

void SetLevelPrefsForLevel::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::A))
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, Level);
}
