/*
 * Keeps one unit's banner as wanted state (background, caption, visibility) and brings the scene
 * objects into line with it. The setters store their value and call Apply, which builds the
 * objects if they are gone and then pushes the whole state into them. While the strip is hidden
 * and unbuilt the setters only store, so nothing is created before the first show. Step only
 * refits the height as the canvas changes size, and the rect queries answer only while the strip
 * is visible.
 */
#include "services/ads/BannerStrip.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ads/AdUi.h"
#include "services/ads/CallToAction.h"

namespace services::ads {
namespace {

struct Placement {
    engine::Vector2 anchor;  // the point of the screen the banner hangs from
    bool fullWidth;          // centred banners stretch their background across the screen
};

// Anchors are fractions of the parent with y up, so y = 1 is the top edge. A value outside the
// enum falls through to the bottom centre placement.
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

BannerStrip::~BannerStrip() {
    AdUi::DestroyRoot(m_root);
}

void BannerStrip::EnsureBuilt() {
    // The reference turns empty when the root is destroyed, so the next Apply builds a new one
    // from the stored state.
    if (m_root) return;
    engine::GameObject& root = AdUi::Canvas("Ad Banner " + m_unitId, m_sortOrder);
    m_root = root;

    const Placement p = PlacementOf(m_position);
    AdLayout strip;
    strip.anchorMin = {p.fullWidth ? 0.0f : p.anchor.x, p.anchor.y};
    strip.anchorMax = {p.fullWidth ? 1.0f : p.anchor.x, p.anchor.y};
    // With the pivot on the anchor the strip grows inwards from its edge: TopCenter spans x 0 to 1
    // at y = 1 with pivot y 1, and so covers the top 150 units.
    strip.pivot = p.anchor;
    strip.size = {p.fullWidth ? 0.0f : kCreativeWidth, kHeight};
    // Clear of the home indicator and a notch: real banners sit inside the safe area too.
    engine::Transform& safe = AdUi::SafeGroup(root.transform(), "Safe area").transform();
    engine::Image& background =
        AdUi::Panel(safe, "Strip", strip, engine::Sprite::Rectangle(), m_background, true);
    m_strip = background.gameObject();

    AdLayout creative;
    creative.size = {kCreativeWidth, kHeight};
    // The empty caption keeps the builder from adding a label; the one made below is kept in
    // m_label so that Apply can change its text.
    CallToAction& action = AdUi::CallToActionButton(background.transform(), "Creative", creative,
                                                    kCreativeColor, "", 0, kCreativeText, m_onClick);
    m_creative = action.gameObject();
    m_label = &AdUi::Label(action.transform(), "Caption", AdLayout::Fill(), m_caption, 36, kCreativeText,
                           engine::Text::Alignment::MiddleCenter, true);
    // No real height is negative, so the new objects are sure to be fitted.
    m_fittedHeight = -1.0f;
    FitHeight();
}

float BannerStrip::HeightFor(float canvasHeight) {
    // A canvas with no size yet gets the full height. Otherwise 1920 units allow 192 and the strip
    // stays at 150, while 1000 units allow only 100.
    if (!(canvasHeight > 0.0f)) return kHeight;
    return std::min(kHeight, canvasHeight * kMaxHeightShare);
}

void BannerStrip::FitHeight() {
    engine::GameObject* root = m_root.Get();
    engine::GameObject* strip = m_strip.Get();
    if (!root || !strip) return;
    auto* canvas = root->GetComponent<engine::Canvas>();
    const float height = HeightFor(canvas ? canvas->Size().y : 0.0f);
    if (height == m_fittedHeight) return;
    m_fittedHeight = height;
    if (auto* rect = strip->GetComponent<engine::RectTransform>())
        rect->SetSizeDelta({rect->SizeDelta().x, height});
    // The creative keeps its proportions: at height 100 its width is 960 * 100 / 150 = 640.
    if (engine::GameObject* creative = m_creative.Get()) {
        if (auto* rect = creative->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta({kCreativeWidth * height / kHeight, height});
    }
}

void BannerStrip::Step() {
    if (!m_visible || !m_root) return;
    FitHeight();
}

void BannerStrip::Apply() {
    EnsureBuilt();
    if (auto* image = m_strip ? m_strip->GetComponent<engine::Image>() : nullptr)
        image->SetColor(m_background);
    if (m_label) m_label->SetText(m_caption);
    if (m_creative) m_creative->SetActive(!m_caption.empty());
    // Must be read before SetActive below, which would hide the change from hidden to shown.
    const bool appears = m_visible && !m_root->ActiveSelf();
    m_root->SetActive(m_visible);
    // A creative that just came on screen takes no click from a finger already on it.
    if ((appears || m_creativeChanged) && m_creative) {
        m_creativeChanged = false;
        if (auto* action = m_creative->GetComponent<CallToAction>()) action->Arm(engine::Time::UnscaledNow());
    }
    FitHeight();
}

void BannerStrip::SetBackground(engine::Color color) {
    m_background = color;
    if (m_visible || m_root) Apply();
}

void BannerStrip::SetVisible(bool visible) {
    m_visible = visible;
    if (m_visible || m_root) Apply();
}

void BannerStrip::SetCreative(const std::string& caption) {
    // Stays set until Apply arms the creative, so a caption stored before the strip was built
    // still counts as new at the first show.
    m_creativeChanged = m_creativeChanged || caption != m_caption;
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
