#pragma once
// The level's interface on four overlay canvases, bottom to top: the joystick's touch area, the
// HUD (coin popups), the screens (top bar, start, in play, tutorial, win, lose) and the settings
// panel. One style throughout: rounded navy panels, warm yellow main buttons with dark text,
// white secondary buttons, DejaVu Sans Bold, buttons at least 140 reference pixels for a thumb,
// the bottom strip kept free for the banner.

#include <vector>

#include "content/data/ContentData.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine
namespace UI {
class UIManager;
class BonusItem;
}  // namespace UI
class DynamicJoystick;
class SliderController;

namespace content {

struct InterfaceParts {
    std::vector<engine::Ref<engine::Canvas>> canvases;
    engine::Ref<DynamicJoystick> joystick;
    engine::Ref<UI::UIManager> screens;
    engine::Ref<UI::BonusItem> bonusTemplate;
    /// Progress-bar variants: entry n - 1 serves a route with n stops with enemies.
    std::vector<SliderController*> bars;
};

class Interface {
public:
    /// Sort orders of the canvases (ad overlays draw above all of them).
    static constexpr int kJoystickOrder = 0;
    static constexpr int kHudOrder = 10;
    static constexpr int kScreensOrder = 20;
    static constexpr int kSettingsOrder = 30;
    /// The win ribbon drops in above the top bar and the settings gear.
    static constexpr int kRibbonOrder = 35;

    /// Every canvas of the level, with `barVariants` progress bars.
    static InterfaceParts Build(const Tuning& tuning, int barVariants);
    /// The coin popups over `camera` (after the camera exists).
    static void AddCoinPopups(const InterfaceParts& parts, engine::Camera& camera);
};

}  // namespace content
