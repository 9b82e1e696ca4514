/*
 * Advances a progress bar and its row of markers together, one step per call. Start fixes the step
 * size and resets the marker index, so it has to run before the first Step.
 */
#include "game/LevelPointerSlider.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

LevelPointerSlider::LevelPointerSlider() {
    RegisterMethod("Step", [this] { Step(); });
}

void LevelPointerSlider::Awake() {
    if (Instance && Instance.Get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void LevelPointerSlider::Start() {
    // One more than the points: with 4 points each step adds 0.2, and four steps from zero leave
    // the bar at 0.8.
    _steps = _pointsCount + 1;
    _currentStep = 0;
}

void LevelPointerSlider::Step() {
    if (_slider)
        _slider->SetValue(_slider->Value() + 1.0f / float(_steps));
    else
        engine::Log::Warning("LevelPointerSlider '{}': no slider to move", Name());

    if (_currentStep >= 0 && _currentStep < int(_imagePoints.size())) {
        if (engine::Image* marker = _imagePoints[std::size_t(_currentStep)].Get())
            marker->SetSprite(_doneStepSprite);
        else
            engine::Log::Warning("LevelPointerSlider '{}': marker {} is missing", Name(), _currentStep);
    }
    // Past the last marker only the bar moves.
    _currentStep += 1;
}
