#pragma once
// Builds the level's hit feedback: the kill call-outs, the impact bursts, the camera punch, the
// red flash when the runner is hit, the slow-motion whooshes, the button clicks and the veil the
// scene opens from.

#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace content {

class Feedback {
public:
    /// Canvas orders, all above the HUD's coin popups and under the screens: the runner's red
    /// flash tints the view behind the lose screen that opens with it.
    static constexpr int kCalloutOrder = 15;
    static constexpr int kFlashOrder = 18;
    /// The veil each scene opens with covers everything, the settings included.
    static constexpr int kFadeOrder = 40;

    /// `canvases` are the interface's (their buttons click); the new canvases are added to it, so
    /// the screen fit scales them too.
    static void Build(engine::Camera& camera, std::vector<engine::Ref<engine::Canvas>>& canvases);
};

}  // namespace content
