#pragma once
// Shows `shown` exactly while `source` is shown: a piece of a screen that lives on a canvas of
// its own (to draw above other canvases) appears and goes with its screen.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace content {

class ShowWithObject : public engine::Component {
public:
    engine::Ref<engine::GameObject> source;
    engine::Ref<engine::GameObject> shown;
    void LateUpdate() override;
};

}  // namespace content
