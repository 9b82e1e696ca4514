#pragma once
// The runner visibly hit when the enemies' shot lands: a burst on its chest, a red flash over the
// view that fades in real time (under the lose screen that opens in the same frame), a camera
// punch and the hit's sound. Armed again when a continue stands the runner up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

namespace content {

class CameraKick;

class RunnerHit : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> impact;
    engine::Ref<engine::Image> flash;
    engine::Ref<CameraKick> kick;
    /// Peak opacity of the flash and its fade in real seconds.
    float flashAlpha = 0.4f;
    float flashSeconds = 0.6f;

    void Start() override;
    void LateUpdate() override;

private:
    bool m_alive = true;
    float m_flashLeft = 0.0f;
};

}  // namespace content
