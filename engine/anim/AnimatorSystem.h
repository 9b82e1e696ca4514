#pragma once
// The engine module that poses every enabled, active Animator once a frame after Update.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator;

class AnimatorSystem : public EngineModule {
public:
    /// Animators register themselves in Awake; destroyed ones drop out on their own.
    void Add(Animator& animator);
    void AfterUpdate() override;
    /// Registered animators still alive.
    int Count() const;

private:
    std::vector<Ref<Animator>> m_animators;
};

}  // namespace engine
