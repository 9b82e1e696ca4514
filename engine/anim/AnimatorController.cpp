/*
 * Builds and looks up the table of named states that animators play. AddClip is a shortcut into
 * AddState, which validates its input, records the clip in a separate list and then adds or
 * replaces the state. Lookups are linear and return pointers into m_states, which adding another
 * state can invalidate, so the table must be complete before playback begins.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void AnimatorController::AddClip(std::shared_ptr<const AnimationClip> clip, float speed) {
    if (!clip) {
        Log::Error("AnimatorController '{}': a null clip was added; ignored", m_name);
        return;
    }
    // Copied beforehand because argument evaluation order is unspecified: the move could empty
    // `clip` before its name was read.
    std::string name = clip->Name();
    AddState(name, std::move(clip), speed);
}

void AnimatorController::AddState(const std::string& state, std::shared_ptr<const AnimationClip> clip,
                                  float speed) {
    if (!clip) {
        Log::Error("AnimatorController '{}': state '{}' has no clip; not added", m_name, state);
        return;
    }
    if (!std::isfinite(speed) || speed < 0.0f) {
        Log::Error("AnimatorController '{}': state '{}' speed {} is not a usable speed; not added", m_name,
                   state, speed);
        return;
    }
    // Clips are compared by pointer, so one clip used by two states is listed once, while two
    // clips sharing a name are both listed.
    if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);
    for (auto& s : m_states) {
        if (s.name == state) {
            Log::Warning("AnimatorController '{}': state '{}' added twice; the later one wins", m_name,
                         state);
            // Replacing in place keeps the state's position, and so its role as fallback default
            // if it was first. The replaced clip stays in m_clips.
            s.clip = std::move(clip);
            s.speed = speed;
            return;
        }
    }
    m_states.push_back(State{state, std::move(clip), speed});
}

const AnimatorController::State* AnimatorController::FindState(const std::string& state) const {
    for (const auto& s : m_states) {
        if (s.name == state) return &s;
    }
    return nullptr;
}

void AnimatorController::SetDefaultState(const std::string& state) {
    if (!FindState(state)) {
        Log::Error("AnimatorController '{}': no state '{}' to make the default", m_name, state);
        return;
    }
    m_defaultState = state;
}

const AnimatorController::State* AnimatorController::DefaultState() const {
    // Resolved by name on each call; if no state matches the stored name, the first one added is
    // used.
    if (const State* s = FindState(m_defaultState)) return s;
    return m_states.empty() ? nullptr : &m_states.front();
}

std::vector<AnimatorController::ClipInfo> AnimatorController::Clips() const {
    std::vector<ClipInfo> out;
    out.reserve(m_clips.size());
    for (const auto& c : m_clips) out.push_back(ClipInfo{c->Name(), c->Length()});
    return out;
}

float AnimatorController::ClipLength(const std::string& clip) const {
    // With duplicate names, the clip added first decides the length.
    for (const auto& c : m_clips) {
        if (c->Name() == clip) return c->Length();
    }
    Log::Error("AnimatorController '{}': no clip named '{}'; its length reads 0", m_name, clip);
    return 0.0f;
}

}  // namespace engine
