#pragma once
// A stepped level-progress pointer: each step moves the bar by 1 / (_pointsCount + 1) and gives the
// marker of that step the done picture. Nothing in the game's code steps it; a scene binding does,
// by the method name "Step" (Invoke("Step", seconds) on this component).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine

class LevelPointerSlider : public engine::Component {
public:
    /// The scene's instance; empty before its Awake and once its scene is gone.
    static inline engine::Ref<LevelPointerSlider> Instance;

    // Scene values
    /// The pointer bar (value 0..1).
    engine::Ref<engine::Slider> _slider;
    /// One marker per step.
    std::vector<engine::Ref<engine::Image>> _imagePoints;
    /// The picture of a finished step's marker.
    engine::Sprite _doneStepSprite;
    /// Number of points.
    int _pointsCount = 0;

    /// Registers Step under its name for scene bindings.
    LevelPointerSlider();
    /// Instance rule: a second one destroys itself and does nothing more.
    void Awake() override;
    /// _steps = _pointsCount + 1, _currentStep = 0.
    void Start() override;

    /// Steps taken since start.
    int CurrentStep() const { return _currentStep; }
    /// _pointsCount + 1 once started.
    int Steps() const { return _steps; }

private:
    /// Moves the bar by 1 / _steps and marks the step's marker done; past the last marker only
    /// the bar moves.
    void Step();

    int _steps = 0;
    int _currentStep = 0;
};
