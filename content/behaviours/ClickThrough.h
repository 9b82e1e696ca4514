#pragma once
// A second button doing what another does: the settings panel's close cross clicks the gear that
// opened it, so the panel closes exactly as the gear closes it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace content {

class ClickThrough : public engine::Component {
public:
    engine::Ref<engine::Button> target;
    void Click();
};

}  // namespace content
