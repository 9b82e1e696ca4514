#pragma once
// Each level scene opens from dark: a full-screen veil fading out over a moment of real time, so
// a restart or the next level reads as a change of scene rather than a jump. Real time keeps it
// the same length whatever the time scale of the scene that was left (it may have been 0).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace content {

class SceneFade : public engine::Component {
public:
    engine::Ref<engine::Image> veil;
    float seconds = 0.4f;
    void Start() override;
    void LateUpdate() override;

private:
    float m_left = 0.0f;
};

}  // namespace content
