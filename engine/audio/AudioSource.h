#pragma once
// A component that plays clips through the mixer: one main clip (Play/Stop, optionally looping)
// and any number of overlapping one-shots. Its volume and mute apply to everything it is playing,
// including sounds already started. At volume 0 (or muted) clips still start, silently, and count
// as played in the mixer's played-log.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    /// The clip Play() starts; set by the scene builder or game code.
    AudioClipPtr clip;
    /// Whether Play() loops `clip` until Stop().
    bool loop = false;

    /// 0..1 (1 at first).
    float Volume() const { return m_volume; }
    /// Clamped to 0..1 (a value that is not a number is refused with a log line); sounds already
    /// playing follow.
    void SetVolume(float volume);
    /// True while muted (off at first).
    bool Mute() const { return m_mute; }
    /// Silences (or restores) everything this source plays, keeping the volume setting.
    void SetMute(bool mute);

    /// Plays `oneShot` once at volume x `volumeScale` (clamped to 0..16), over whatever is
    /// playing. An empty clip, or a source that is disabled or on an inactive object, plays
    /// nothing (log line).
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    /// (Re)starts `clip` from its beginning; one-shots carry on. No clip: log line, nothing.
    void Play();
    /// Stops the main clip and every one-shot of this source.
    void Stop();
    /// True while the main clip or any one-shot of this source is playing.
    bool IsPlaying() const;

    /// Makes sure the mixer exists before any game callback plays a sound: the engine steps its
    /// modules in a list that must not grow while it walks it (physics contacts, tween ends).
    void Awake() override;
    /// Sounds stop with the source.
    void OnDisable() override;

private:
    struct Voice {
        VoiceId id = 0;
        float scale = 1;
    };
    float GainFor(float scale) const { return m_mute ? 0.0f : m_volume * scale; }
    bool CanPlay(const AudioClipPtr& what) const;
    void UpdateGains();
    void Prune(AudioMixer& mixer);

    float m_volume = 1.0f;
    bool m_mute = false;
    Voice m_main;
    std::vector<Voice> m_oneShots;
};

}  // namespace engine
