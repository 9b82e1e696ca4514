#pragma once
// Builds the kill-cam: its component, and its canvas above everything of the level (the
// letterbox bars and the call-out), hidden until a replay plays.

#include <vector>

#include "content/data/ContentData.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace content {

class KillCamView {
public:
    /// Above the scene's veil: the replay covers the level's interface, which it hides.
    static constexpr int kOrder = 45;

    /// `camera` is the level's; `canvases` the interface's, hidden while a replay plays. With
    /// `values.enabled` off the component never records. Returns the kill-cam's canvas, for the
    /// screen fit.
    static engine::Canvas& Build(engine::Camera& camera,
                                 const std::vector<engine::Ref<engine::Canvas>>& canvases,
                                 const KillCamValues& values);
};

}  // namespace content
