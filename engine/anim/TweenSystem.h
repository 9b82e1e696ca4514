#pragma once
// The engine module that steps every running tween and sequence once a frame, after Update and
// the frame's routines (before LateUpdate). Game code reaches it only through Tween and Sequence.

#include <memory>
#include <vector>

#include "engine/anim/TweenState.h"
#include "engine/core/Engine.h"

namespace engine {

class TweenSystem : public EngineModule {
public:
    /// Starts stepping `tween` from the frame after the current one (the frame a tween is made
    /// in does not count toward it, as with a routine's wait).
    void Add(std::shared_ptr<TweenState> tween);
    void AfterUpdate() override;

    /// Running tweens and sequences (items inside a sequence count with it).
    int ActiveCount() const;
    /// Ends every running tween or sequence linked to `target`; returns how many.
    int KillTarget(const GameObject& target, bool complete);
    /// Ends every running tween and sequence.
    void KillAll(bool complete);

private:
    void Prune();
    std::vector<std::shared_ptr<TweenState>> m_tweens;
    bool m_stepping = false;  // the list is only pruned outside the step loop
};

}  // namespace engine
