#pragma once
// The states an Animator can play, each naming a clip, and the clips in the order they were
// added. Shared between every animator of one kind of character (hold it by shared_ptr); it does
// not change while animators play it, so build it fully before handing it out.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimatorController {
public:
    struct ClipInfo {
        std::string name;
        float length = 0;
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1;
    };

    explicit AnimatorController(std::string name = "controller") : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }

    /// Adds `clip` and a state of the same name playing it. The first state added is the default
    /// one unless SetDefaultState says otherwise.
    void AddClip(std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
    /// Adds a state playing `clip` at `speed` times. An existing state of that name is replaced
    /// (logged); a null clip or a negative or non-finite speed is refused (logged).
    void AddState(const std::string& state, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
    /// nullptr when there is no such state.
    const State* FindState(const std::string& state) const;
    const std::vector<State>& States() const { return m_states; }

    /// The state an animator enters on its own; an unknown name is refused (logged).
    void SetDefaultState(const std::string& state);
    /// nullptr when the controller has no states.
    const State* DefaultState() const;

    /// Every distinct clip with its name and length, in the order added.
    std::vector<ClipInfo> Clips() const;
    /// Length in seconds of the clip named `clip`; 0 with a log line when there is none.
    float ClipLength(const std::string& clip) const;

private:
    std::string m_name;
    std::vector<State> m_states;
    std::vector<std::shared_ptr<const AnimationClip>> m_clips;
    std::string m_defaultState;
};

}  // namespace engine
