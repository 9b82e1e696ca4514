#pragma once
// Plays the game's one-shot sounds through one audio source and holds the sound and vibration
// switches, which persist in the preference store ("AudioVolume", "VibrationIs").

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace Levels {

class AudioManager : public engine::Component {
public:
    /// The scene's manager; empty before its Awake and once its scene is gone.
    static inline engine::Ref<AudioManager> Instance;

    // Scene values
    /// Plays every clip; its volume is the sound switch.
    engine::Ref<engine::AudioSource> _audioSource;

    /// Instance rule, then reads (creating when missing) both switches.
    void Awake() override;

    /// Plays `clip` once on the source, over anything playing; nothing without a source.
    void PlayOneShotAudio(const engine::AudioClipPtr& clip);
    /// A 50 ms vibration when vibration is on.
    void Vibration();
    /// Toggles sound (stored at once); returns the new state.
    bool ChangeAudioIs();
    /// Toggles vibration (stored at once); returns the new state.
    bool ChangeVibrationIs();
    /// Sound is on: the stored volume is at least 1.
    bool AudioIs() const { return _audioIs; }
    /// Vibration is on: the stored flag equals 1.
    bool IsVibration() const { return _isVibration; }

private:
    void SetAudioIs(bool value) { _audioIs = value; }
    void SetIsVibration(bool value) { _isVibration = value; }
    void InitAudio();
    void InitVibration();
    void SetSourceVolume(float volume);

    bool _audioIs = false;
    bool _isVibration = false;
};

}  // namespace Levels
