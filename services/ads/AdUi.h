#pragma once
// Small builders for the ad overlays, on engine/ui: a root canvas kept through scene reloads,
// panels, labels and buttons laid out by anchors in canvas units (the 1080x1920 reference).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "services/ads/ScreenRect.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace services::ads {

class CallToAction;

/// Where a UI object sits in its parent (see engine::RectTransform).
struct AdLayout {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 position;
    engine::Vector2 size{100.0f, 100.0f};

    /// Stretched over the whole parent.
    static AdLayout Fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
};

class AdUi {
public:
    /// A root object with a screen-space canvas at `sortOrder`, kept through scene reloads.
    static engine::GameObject& Canvas(const std::string& name, int sortOrder);
    /// A rect with nothing drawn, to lay out children in.
    static engine::GameObject& Group(engine::Transform& parent, const std::string& name,
                                     const AdLayout& layout);
    /// A rect with an image; `raycast` decides whether it takes the pointer.
    static engine::Image& Panel(engine::Transform& parent, const std::string& name, const AdLayout& layout,
                                const engine::Sprite& sprite, engine::Color color, bool raycast);
    static engine::Text& Label(engine::Transform& parent, const std::string& name, const AdLayout& layout,
                               const std::string& text, int fontSize, engine::Color color,
                               engine::Text::Alignment alignment = engine::Text::Alignment::MiddleCenter,
                               bool bold = false);
    /// A button on an image with a centred caption. The click runs `*onClick` while it lives; the
    /// button holds it weakly, so whoever owns it decides how long the button may call it.
    static engine::GameObject& Button(engine::Transform& parent, const std::string& name,
                                      const AdLayout& layout, const engine::Sprite& sprite,
                                      engine::Color color, const std::string& caption, int fontSize,
                                      std::weak_ptr<std::function<void()>> onClick);
    /// A group fitted to the screen's safe area (engine::SafeArea); `parent` covers the screen.
    static engine::GameObject& SafeGroup(engine::Transform& parent, const std::string& name);
    /// A creative's call-to-action: a panel with a caption whose taps click the ad only as
    /// services::ads::CallToAction allows (arm it when the ad appears).
    static CallToAction& CallToActionButton(engine::Transform& parent, const std::string& name,
                                            const AdLayout& layout, engine::Color color,
                                            const std::string& caption, int fontSize, engine::Color textColor,
                                            std::weak_ptr<std::function<void()>> onClick);
    /// The object's rect in window pixels (y down) while it is active in the hierarchy.
    static std::optional<ScreenRect> WindowRect(const engine::Ref<engine::GameObject>& object);
    /// Destroys a root object if it still exists.
    static void DestroyRoot(const engine::Ref<engine::GameObject>& root);

private:
    static engine::RectTransform& Place(engine::GameObject& object, const AdLayout& layout);
};

}  // namespace services::ads
