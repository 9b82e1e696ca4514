#pragma once
// A scene marker component with no behaviour.
// Kept on purpose, not dead code: one of the game's own components, there for a scene to place.

#include "engine/core/Component.h"

class sphere : public engine::Component {
public:
    /// Does nothing.
    void Start() override {}
    /// Does nothing.
    void Update() override {}
};
