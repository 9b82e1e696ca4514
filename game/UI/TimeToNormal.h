#pragma once
// The slow-motion indicator: full when the bullet leaves the player character, it drains as the
// bullet closes in on the character's near target and hides itself once the bullet is within the
// near-target distance. UIManager shows it when the bullet is fired.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

namespace UI {

class TimeToNormal : public engine::Component {
public:
    // Scene values
    /// The filled picture (fill amount 0..1).
    engine::Ref<engine::Image> _image;

    /// Sets the fill from the distances, or hides the indicator once the bullet is near.
    void Update() override;

private:
    bool m_warned = false;
};

}  // namespace UI
