/*
 * Holds the running tweens and steps each once a frame by scaled or unscaled time. Ending a tween
 * only marks its state; Prune later drops it from the list, along with tweens that a sequence has
 * taken over and now steps itself.
 */
#include "engine/anim/TweenSystem.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

void TweenSystem::Add(std::shared_ptr<TweenState> tween) {
    m_tweens.push_back(std::move(tween));
}

void TweenSystem::Prune() {
    // A callback may kill tweens during the step loop; erasing then would shift the indices it
    // walks.
    if (m_stepping) return;
    std::erase_if(m_tweens, [](const std::shared_ptr<TweenState>& t) { return t->Done() || t->inSequence; });
}

void TweenSystem::AfterUpdate() {
    const std::int64_t frame = Time::FrameCount();
    const double scaled = Time::DeltaTime();
    const double unscaled = Time::UnscaledDeltaTime();
    // A completion callback may start tweens: those are appended past `count` and wait for the
    // next frame anyway, so an index loop over the size taken first is enough.
    const std::size_t count = m_tweens.size();
    m_stepping = true;
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because a callback that adds a tween may reallocate the list.
        std::shared_ptr<TweenState> t = m_tweens[i];
        if (t->Done() || t->inSequence || t->createdFrame >= frame) continue;
        t->Step(t->unscaled ? unscaled : scaled);
    }
    m_stepping = false;
    Prune();
}

int TweenSystem::ActiveCount() const {
    return int(std::count_if(m_tweens.begin(), m_tweens.end(), [](const std::shared_ptr<TweenState>& t) {
        return !t->Done() && !t->inSequence;
    }));
}

int TweenSystem::KillTarget(const GameObject& target, bool complete) {
    // Collected first, since completion callbacks may add to the list while it is being walked.
    std::vector<std::shared_ptr<TweenState>> hit;
    for (const auto& t : m_tweens) {
        if (!t->Done() && !t->inSequence && t->hasTarget && t->target.Get() == &target) hit.push_back(t);
    }
    for (const auto& t : hit) t->Kill(complete);
    Prune();
    return int(hit.size());
}

void TweenSystem::KillAll(bool complete) {
    // Works on a snapshot, so tweens started by the completion callbacks are not ended here.
    std::vector<std::shared_ptr<TweenState>> all = m_tweens;
    for (const auto& t : all) {
        if (!t->inSequence) t->Kill(complete);
    }
    Prune();
}

}  // namespace engine
