/*
 * Turns requests from game code into mixer voices and keeps their ids, so that later volume, mute
 * and stop calls reach sounds already started. Each id is stored with its own scale, and a gain is
 * worked out afresh from volume, mute and that scale. Everything here belongs on the main thread,
 * as the mixer's Play, Stop and SetGain do.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void AudioSource::SetVolume(float volume) {
    // std::clamp would hand NaN back, because both of its comparisons are false, and every gain
    // would then become NaN.
    if (std::isnan(volume)) {
        Log::Warning("AudioSource on '{}': volume is not a number; keeping {}", Name(), m_volume);
        return;
    }
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    UpdateGains();
}

void AudioSource::SetMute(bool mute) {
    if (m_mute == mute) return;
    m_mute = mute;
    UpdateGains();
}

bool AudioSource::CanPlay(const AudioClipPtr& what) const {
    if (!what || what->Empty()) {
        Log::Warning("AudioSource on '{}': no clip to play{}", Name(),
                     what ? " ('" + what->Name() + "' is empty)" : std::string());
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning(
            "AudioSource on '{}': cannot play '{}' while the source is disabled or its object inactive",
            Name(), what->Name());
        return false;
    }
    return true;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!CanPlay(oneShot)) return;
    if (std::isnan(volumeScale)) {
        Log::Warning("AudioSource on '{}': volume scale for '{}' is not a number; playing it silently",
                     Name(), oneShot->Name());
        volumeScale = 0;
    }
    volumeScale = std::clamp(volumeScale, 0.0f, 16.0f);
    AudioMixer& mixer = Engine::Current().GetModule<AudioMixer>();
    // Dropping finished voices here keeps the list from growing with each shot.
    Prune(mixer);
    const VoiceId id = mixer.Play(oneShot, GainFor(volumeScale), false, Name());
    // Id 0 means nothing started, so it is not kept.
    if (id != 0) m_oneShots.push_back({id, volumeScale});
}

void AudioSource::Play() {
    if (!CanPlay(clip)) return;
    AudioMixer& mixer = Engine::Current().GetModule<AudioMixer>();
    // The old voice must be stopped while its id is still held; once overwritten, a looping one
    // could not be reached.
    if (m_main.id != 0) mixer.Stop(m_main.id);
    m_main = {mixer.Play(clip, GainFor(1.0f), loop, Name()), 1.0f};
}

void AudioSource::Stop() {
    AudioMixer* mixer = Engine::Current().FindModule<AudioMixer>();
    if (mixer) {
        if (m_main.id != 0) mixer->Stop(m_main.id);
        for (const Voice& v : m_oneShots) mixer->Stop(v.id);
    }
    m_main = {};
    m_oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    AudioMixer* mixer = Engine::Current().FindModule<AudioMixer>();
    if (!mixer) return false;
    if (m_main.id != 0 && mixer->IsPlaying(m_main.id)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(),
                       [&](const Voice& v) { return mixer->IsPlaying(v.id); });
}

void AudioSource::Awake() {
    Engine::Current().GetModule<AudioMixer>();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::UpdateGains() {
    AudioMixer* mixer = Engine::Current().FindModule<AudioMixer>();
    if (!mixer) return;
    Prune(*mixer);
    // With volume 0.5 and scale 2 the gain is 1.0; muting sends 0, and unmuting gives 1.0 again
    // because the scale was kept.
    if (m_main.id != 0) mixer->SetGain(m_main.id, GainFor(m_main.scale));
    for (const Voice& v : m_oneShots) mixer->SetGain(v.id, GainFor(v.scale));
}

void AudioSource::Prune(AudioMixer& mixer) {
    if (m_main.id != 0 && !mixer.IsPlaying(m_main.id)) m_main = {};
    // A voice counts as finished once its end is reported or a stop was asked.
    std::erase_if(m_oneShots, [&](const Voice& v) { return !mixer.IsPlaying(v.id); });
}

}  // namespace engine
