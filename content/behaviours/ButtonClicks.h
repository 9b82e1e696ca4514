#pragma once
// A click for every button of the level's interface, through the sound manager (so the sound
// switch mutes it too). It finds the buttons when it starts, hidden ones included.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
}

namespace content {

class ButtonClicks : public engine::Component {
public:
    std::vector<engine::Ref<engine::Canvas>> canvases;
    void Start() override;

private:
    void Click();
};

}  // namespace content
