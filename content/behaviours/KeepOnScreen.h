#pragma once
// Keeps a popup's visible chip inside the screen's safe area: the chip stands off its anchor (above the hit,
// clear of the enemy being hit) and slides back in when that would put it past an edge.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace content {

class KeepOnScreen : public engine::Component {
public:
    engine::Ref<engine::RectTransform> chip;
    /// Where the chip stands from its anchor, reference pixels.
    engine::Vector2 offset{0.0f, 0.0f};
    /// Screen pixels kept free at each edge.
    float margin = 8.0f;
    void OnEnable() override;
    void LateUpdate() override;
};

}  // namespace content
