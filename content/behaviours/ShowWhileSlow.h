#pragma once
// Shows the slow-motion bar (its track, fill and hourglass) only while time runs slow enough to
// steer. What the bar reads is left to its own rule; this only keeps a value left over from an
// earlier shot out of sight between shots and after a continue. A pause keeps it as it was.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace content {

class ShowWhileSlow : public engine::Component {
public:
    std::vector<engine::Ref<engine::Graphic>> graphics;
    void Start() override;
    void LateUpdate() override;

private:
    void Show(bool shown);
    bool m_shown = true;
};

}  // namespace content
