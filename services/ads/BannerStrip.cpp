/*
 * Keeps one banner's wanted state (background, caption, visibility) apart from the scene objects
 * that show it. The setters store a value and call Apply, which builds the objects if they are
 * missing and then pushes the whole state onto them. A banner that has not yet been shown
 * therefore costs no objects, and one destroyed from outside comes back complete at the next
 * setter call while it is visible. The rect getters read the live objects and build nothing.
 */
#include "services/ads/BannerStrip.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/AdUi.h"

namespace services::ads {
namespace {

struct Placement {
    engine::Vector2 anchor;  // the point of the screen the banner hangs from
    bool fullWidth;          // centred banners stretch their background across the screen
};

// The anchor doubles as the pivot, so the strip grows inwards from its edge: TopLeft at (0, 1)
// hangs down and to the right from the corner.
Placement PlacementOf(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return {{0.0f, 1.0f}, false};
        case BannerPosition::TopCenter:
            return {{0.5f, 1.0f}, true};
        case BannerPosition::TopRight:
            return {{1.0f, 1.0f}, false};
        case BannerPosition::Centered:
            return {{0.5f, 0.5f}, true};
        case BannerPosition::CenterLeft:
            return {{0.0f, 0.5f}, false};
        case BannerPosition::CenterRight:
            return {{1.0f, 0.5f}, false};
        case BannerPosition::BottomLeft:
            return {{0.0f, 0.0f}, false};
        case BannerPosition::BottomCenter:
            return {{0.5f, 0.0f}, true};
        case BannerPosition::BottomRight:
            return {{1.0f, 0.0f}, false};
    }
    // Reached for a value outside the enum, which is placed like BottomCenter.
    return {{0.5f, 0.0f}, true};
}

const engine::Color kCreativeColor{0.98f, 0.76f, 0.18f, 1.0f};
const engine::Color kCreativeText{0.12f, 0.10f, 0.08f, 1.0f};

}  // namespace

BannerStrip::BannerStrip(std::string unitId, BannerPosition position, int sortOrder,
                         std::function<void()> onClick)
    : m_unitId(std::move(unitId)),
      m_position(position),
      m_sortOrder(sortOrder),
      m_onClick(std::make_shared<std::function<void()>>(std::move(onClick))) {}

// The click function is released with this object, so a button that lives on until the end of the
// frame no longer calls it.
BannerStrip::~BannerStrip() {
    AdUi::DestroyRoot(m_root);
}

void BannerStrip::EnsureBuilt() {
    if (m_root) return;
    engine::GameObject& root = AdUi::Canvas("Ad Banner " + m_unitId, m_sortOrder);
    m_root = root;

    const Placement p = PlacementOf(m_position);
    AdLayout strip;
    // Full width spreads the anchors from 0 to 1 and adds a width of 0, so the strip is as wide as
    // its canvas. Otherwise both anchors sit on one point and the width is the creative's:
    // BottomRight gives anchors (1, 0) and 960 by 150.
    strip.anchorMin = {p.fullWidth ? 0.0f : p.anchor.x, p.anchor.y};
    strip.anchorMax = {p.fullWidth ? 1.0f : p.anchor.x, p.anchor.y};
    strip.pivot = p.anchor;
    strip.size = {p.fullWidth ? 0.0f : kCreativeWidth, kHeight};
    engine::Image& background =
        AdUi::Panel(root.transform(), "Strip", strip, engine::Sprite::Rectangle(), m_background, true);
    m_strip = background.gameObject();

    AdLayout creative;
    creative.size = {kCreativeWidth, kHeight};
    engine::GameObject& button =
        AdUi::Button(background.transform(), "Creative", creative, engine::Sprite::RoundedRectangle(12.0f),
                     kCreativeColor, "", 0, m_onClick);
    m_creative = button;
    m_label = &AdUi::Label(button.transform(), "Caption", AdLayout::Fill(), m_caption, 36, kCreativeText,
                           engine::Text::Alignment::MiddleCenter, true);
}

void BannerStrip::Apply() {
    EnsureBuilt();
    if (auto* image = m_strip ? m_strip->GetComponent<engine::Image>() : nullptr)
        image->SetColor(m_background);
    if (m_label) m_label->SetText(m_caption);
    // Without a caption the creative is inactive, so it takes no taps and CreativeRect is empty,
    // while the coloured strip stays.
    if (m_creative) m_creative->SetActive(!m_caption.empty());
    m_root->SetActive(m_visible);
}

void BannerStrip::SetBackground(engine::Color color) {
    m_background = color;
    // While hidden and not yet built, the value is just stored and a later Apply uses it. A hidden
    // strip that is already built is updated at once, and this same test lets SetVisible(false)
    // hide it.
    if (m_visible || m_root) Apply();
}

void BannerStrip::SetVisible(bool visible) {
    m_visible = visible;
    if (m_visible || m_root) Apply();
}

void BannerStrip::SetCreative(const std::string& caption) {
    m_caption = caption;
    if (m_visible || m_root) Apply();
}

std::optional<ScreenRect> BannerStrip::Rect() const {
    if (!m_visible) return std::nullopt;
    return AdUi::WindowRect(m_strip);
}

std::optional<ScreenRect> BannerStrip::CreativeRect() const {
    if (!m_visible) return std::nullopt;
    return AdUi::WindowRect(m_creative);
}

}  // namespace services::ads
