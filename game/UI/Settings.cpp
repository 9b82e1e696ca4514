/*
 * Drives the settings panel from one flag, _isOpen, which OpenSettings and CloseSettings change
 * together with the time scale and the visibility of the buttons. Awake forces the closed state
 * before wiring the clicks, and Start then draws the current switches. The sound and vibration
 * handlers ask AudioManager to flip its switch and draw what it returns, so no copy of either
 * switch is held here.
 */
#include "game/UI/Settings.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/Constants.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/LevelManager.h"
#include "game/Managers/AmplitudeManager.h"

namespace UI {

namespace {

constexpr float kPausedScale = 0.0f;
constexpr float kNormalScale = 1.0f;

}  // namespace

// An unset reference is skipped, so a scene without one of the buttons can still open and close
// the panel.
void Settings::ButtonSetActive(const engine::Ref<engine::Button>& btn, bool value) {
    if (btn) btn->gameObject().SetActive(value);
}

void Settings::ShowPicture(const engine::Ref<engine::Image>& image, bool on, const engine::Sprite& onSprite,
                           const engine::Sprite& offSprite) {
    if (image) image->SetSprite(on ? onSprite : offSprite);
}

void Settings::Awake() {
    // Puts the time scale at 1 and hides the buttons whatever the state before, for instance after
    // a restart pressed while the panel had stopped time.
    CloseSettings();
    if (_settingsBtn) _settingsBtn->OnClick().AddListener(this, &Settings::OnSettings);
    if (_vibrationBtn) _vibrationBtn->OnClick().AddListener(this, &Settings::OnVibration);
    if (_soundBtn) _soundBtn->OnClick().AddListener(this, &Settings::OnSound);
    if (_restartBtn) _restartBtn->OnClick().AddListener(this, &Settings::OnRestart);
}

void Settings::Start() {
    Levels::AudioManager* audio = Levels::AudioManager::Instance.Get();
    if (!audio) {
        engine::Log::Error(
            "Settings: no AudioManager in the scene; the sound and vibration pictures keep their scene "
            "state");
        return;
    }
    // Only reads the switches; the click handlers below are what change them.
    ShowPicture(_soundImage, audio->AudioIs(), _onSpriteSound, _offSpriteSound);
    ShowPicture(_vibrationImage, audio->IsVibration(), _onSpriteVibration, _offSpriteVibration);
}

void Settings::OnSettings() {
    if (_isOpen)
        CloseSettings();
    else
        OpenSettings();
}

void Settings::OnVibration() {
    Levels::AudioManager* audio = Levels::AudioManager::Instance.Get();
    if (!audio) {
        engine::Log::Error("Settings: no AudioManager; the vibration switch is not changed");
        return;
    }
    // The returned value picks the picture, so the picture follows the switch as AudioManager
    // reports it after the change.
    ShowPicture(_vibrationImage, audio->ChangeVibrationIs(), _onSpriteVibration, _offSpriteVibration);
}

void Settings::OnSound() {
    Levels::AudioManager* audio = Levels::AudioManager::Instance.Get();
    if (!audio) {
        engine::Log::Error("Settings: no AudioManager; the sound switch is not changed");
        return;
    }
    ShowPicture(_soundImage, audio->ChangeAudioIs(), _onSpriteSound, _offSpriteSound);
}

void Settings::OnRestart() {
    // The level is needed only as a parameter of the analytics event. With no LevelManager or no
    // analytics manager the event is dropped, but the reload below still runs.
    Levels::LevelManager* level = Levels::LevelManager::Instance.Get();
    if (Managers::AmplitudeManager::Inctance) {
        if (level) {
            Managers::AmplitudeManager::Inctance->LogEvent(Constants::Amplitude::EVENT_LEVEL_RESTART,
                                                           Constants::Amplitude::PARAMETER_LEVEL_ID,
                                                           level->Level());
        } else {
            engine::Log::Warning("Settings: no LevelManager; 'level_restart' is not sent");
        }
    } else {
        engine::Log::Warning("Settings: no analytics manager; 'level_restart' is not sent");
    }
    // The continue flag is left alone: the reloaded level waits at the start screen.
    Levels::LevelManager::ReloadScene();
}

void Settings::OpenSettings() {
    ButtonSetActive(_vibrationBtn, true);
    ButtonSetActive(_soundBtn, true);
    ButtonSetActive(_restartBtn, true);
    // Stops everything that runs on game time until CloseSettings sets the scale back to 1.
    engine::Time::SetTimeScale(kPausedScale);
    _isOpen = true;
    if (_Panel) _Panel->SetActive(true);
}

void Settings::CloseSettings() {
    engine::Time::SetTimeScale(kNormalScale);
    ButtonSetActive(_vibrationBtn, false);
    ButtonSetActive(_soundBtn, false);
    ButtonSetActive(_restartBtn, false);
    _isOpen = false;
    if (_Panel) _Panel->SetActive(false);
}

}  // namespace UI
