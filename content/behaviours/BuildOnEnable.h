#pragma once
// Builds an object's contents the first time it is switched on. A level scene holds every route,
// but only one is played: routes, scenery variants and placed obstacles are made as empty shells
// and filled in only when the level generator (or the route switch) turns them on.
//
// Put it on the object before any component that needs the contents in its own Awake or OnEnable
// (an obstacle counts its enemies right after it is switched on).

#include <functional>

#include "engine/core/Component.h"

namespace content {

class BuildOnEnable : public engine::Component {
public:
    std::function<void(engine::GameObject&)> build;
    /// Runs `build` once, inside a scene build (the new objects wake when it is done).
    void OnEnable() override;
    bool Built() const { return m_built; }

private:
    bool m_built = false;
};

}  // namespace content
