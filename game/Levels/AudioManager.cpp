/*
 * Keeps each switch in three matching places: the preference store, a cached flag and, for sound,
 * the source's volume. Awake fills missing preferences with "on" and loads the flags; later
 * queries and toggles work from the flags and write changes back to the store.
 */
#include "game/Levels/AudioManager.h"

#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "game/Other/Vibrator.h"

namespace Levels {

void AudioManager::Awake() {
    if (Instance) {
        // A duplicate removes its whole object and returns before touching the preferences or its
        // source.
        Destroy(&gameObject());
        return;
    }
    Instance = this;
    InitAudio();
    InitVibration();
}

void AudioManager::InitAudio() {
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::AUDIO_VOLUME))
        engine::PlayerPrefs::SetFloat(Constants::Prefs::AUDIO_VOLUME, Constants::Number::AUDIO_ON);
    // Not a number comes back when the key holds another kind of value.
    float volume = engine::PlayerPrefs::GetFloat(Constants::Prefs::AUDIO_VOLUME,
                                                 std::numeric_limits<float>::quiet_NaN());
    // The negated comparison also catches NaN, which a plain "less than zero" test would let
    // through.
    if (!(volume >= Constants::Number::AUDIO_OFF)) {
        // Only a store changed outside the game holds a negative volume or something else.
        engine::Log::Warning("AudioManager: stored \"{}\" is not a volume ({}); sound is off",
                             Constants::Prefs::AUDIO_VOLUME, volume);
        volume = Constants::Number::AUDIO_OFF;
    }
    SetSourceVolume(volume);
    // A stored volume of 0.5 plays at 0.5 but counts as off, so the next toggle raises it to 1.
    SetAudioIs(volume >= Constants::Number::AUDIO_ON);
}

void AudioManager::InitVibration() {
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::VIBRATION_IS))
        engine::PlayerPrefs::SetInt(Constants::Prefs::VIBRATION_IS, Constants::Number::TRUE);
    // A stored number other than 1 reads as off.
    SetIsVibration(engine::PlayerPrefs::GetInt(Constants::Prefs::VIBRATION_IS) == Constants::Number::TRUE);
}

void AudioManager::SetSourceVolume(float volume) {
    if (engine::AudioSource* source = _audioSource.Get()) source->SetVolume(volume);
}

void AudioManager::PlayOneShotAudio(const engine::AudioClipPtr& clip) {
    if (engine::AudioSource* source = _audioSource.Get()) source->PlayOneShot(clip);
}

void AudioManager::Vibration() {
    if (IsVibration()) Other::Vibrator::Vibrate(Constants::Number::VIBRATION);
}

bool AudioManager::ChangeAudioIs() {
    // The new volume is chosen from the old flag, so the flag is flipped only after the store and
    // the source have been updated.
    const float volume = AudioIs() ? Constants::Number::AUDIO_OFF : Constants::Number::AUDIO_ON;
    engine::PlayerPrefs::SetFloat(Constants::Prefs::AUDIO_VOLUME, volume);
    SetSourceVolume(volume);
    SetAudioIs(!AudioIs());
    return AudioIs();
}

bool AudioManager::ChangeVibrationIs() {
    const bool on = !IsVibration();
    engine::PlayerPrefs::SetInt(Constants::Prefs::VIBRATION_IS,
                                on ? Constants::Number::TRUE : Constants::Number::FALSE);
    SetIsVibration(on);
    return IsVibration();
}

}  // namespace Levels
