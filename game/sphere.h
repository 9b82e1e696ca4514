#pragma once
// A scene marker component with no behaviour.

#include "engine/core/Component.h"

class sphere : public engine::Component {
public:
    /// Does nothing.
    void Start() override {}
    /// Does nothing.
    void Update() override {}
};
