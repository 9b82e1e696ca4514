#pragma once
// Fades a hint's words once the finger starts dragging (the hint has done its job; the view is
// the player's), and shows them again each time the hint opens. Real time, so it fades at the
// same pace in slow motion.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace content {

class FadeOnDrag : public engine::Component {
public:
    std::vector<engine::Ref<engine::Graphic>> graphics;
    /// Reference pixels the finger moves before it counts as a drag.
    float dragPixels = 12.0f;
    float fadeSeconds = 0.25f;

    void OnEnable() override;
    void LateUpdate() override;

private:
    void SetAlpha(float alpha);
    std::vector<float> m_alpha;  // each graphic's own opacity
    bool m_pressed = false;
    bool m_dragging = false;
    engine::Vector2 m_from{};
    float m_shown = 1.0f;
};

}  // namespace content
