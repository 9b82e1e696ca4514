#pragma once
// The banner of one unit on screen: a strip in its own canvas above the game's, filled with the
// background colour and, once a creative is loaded, the creative in its middle, inside the
// screen's safe area and never more than a tenth of the screen's height. The strip takes the
// pointer where it lies; a tap on the creative is a click (services::ads::CallToAction: not a
// finger that was down before the creative appeared or landed in its first half second). Built on first use
// as a scene object kept through scene reloads; rebuilt if something destroyed it. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "services/ads/BannerPosition.h"
#include "services/ads/ScreenRect.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace services::ads {

class BannerStrip {
public:
    /// Banner height in canvas units (the 1080x1920 reference): 50 points of a phone screen.
    static constexpr float kHeight = 150.0f;
    /// Width of the creative (320 points); strips at the sides are only this wide.
    static constexpr float kCreativeWidth = 960.0f;
    /// The most of the canvas's height the banner may take (a wide, short window).
    static constexpr float kMaxHeightShare = 0.1f;
    /// The strip's height in a canvas `canvasHeight` units tall.
    static float HeightFor(float canvasHeight);

    /// `onClick` runs when the player taps a shown creative; it never outlives this strip.
    BannerStrip(std::string unitId, BannerPosition position, int sortOrder, std::function<void()> onClick);
    /// Destroys the strip's objects (at the end of the frame, as every destroy).
    ~BannerStrip();
    BannerStrip(const BannerStrip&) = delete;
    BannerStrip& operator=(const BannerStrip&) = delete;

    void SetBackground(engine::Color color);
    void SetVisible(bool visible);
    /// Puts a creative with this caption in the strip (empty: none).
    void SetCreative(const std::string& caption);

    /// Follows the screen's size; once a frame.
    void Step();

    bool Visible() const { return m_visible; }
    /// The strip in window pixels while it is visible.
    std::optional<ScreenRect> Rect() const;
    /// The creative in window pixels while it is visible and has one.
    std::optional<ScreenRect> CreativeRect() const;

private:
    void EnsureBuilt();
    void Apply();
    void FitHeight();

    std::string m_unitId;
    BannerPosition m_position;
    int m_sortOrder;
    std::shared_ptr<std::function<void()>> m_onClick;  // buttons hold it weakly
    engine::Color m_background = engine::Color::Black();
    std::string m_caption;
    bool m_visible = false;
    float m_fittedHeight = -1.0f;
    bool m_creativeChanged = false;
    engine::Ref<engine::GameObject> m_root;
    engine::Ref<engine::GameObject> m_strip;
    engine::Ref<engine::GameObject> m_creative;
    engine::Ref<engine::Text> m_label;
};

}  // namespace services::ads
