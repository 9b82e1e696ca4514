#pragma once
// Switches other objects off when its own object is switched on: an exploding barrel hides its
// band and cap as its blast appears (the prop itself hides only its body's renderer).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace content {

class HideOnEnable : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> targets;
    void OnEnable() override;
};

}  // namespace content
