#pragma once
// One variant of the route progress bar, grouping its widgets: segment k and marker k belong to
// the k-th stop with enemies; the labels show the current and the next level number. The player
// character drives it; this component only holds the scene's widgets.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

class SliderController : public engine::Component {
public:
    // Scene values
    /// The fill segments, each from 0 (empty) to 1 (full).
    std::vector<engine::Ref<engine::Slider>> _slider;
    /// The markers.
    std::vector<engine::Ref<engine::Image>> _image;
    /// Shows the current level number.
    engine::Ref<engine::Text> _firstText;
    /// Shows the next level number.
    engine::Ref<engine::Text> _lastText;
};
