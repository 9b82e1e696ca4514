#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace engine {

void AnimatorSystem::Add(Animator& animator) {
    for (const auto& a : m_animators) {
        if (a.Get() == &animator) return;
    }
    m_animators.emplace_back(animator);
}

void AnimatorSystem::AfterUpdate() {
    std::erase_if(m_animators, [](const Ref<Animator>& a) { return !a; });
    const float dt = Time::DeltaTime();
    // Index loop over a size taken first: an animator's evaluation never adds animators, but a
    // copy of the list would cost an allocation a frame for nothing.
    const std::size_t count = m_animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = m_animators[i].Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        Engine::SafeCall(*a, "Animator", [&] { a->Evaluate(dt); });
    }
}

int AnimatorSystem::Count() const {
    return int(std::count_if(m_animators.begin(), m_animators.end(),
                             [](const Ref<Animator>& a) { return bool(a); }));
}

}  // namespace engine
