/*
 * Builds the scene objects of the ad overlays from a few nested builders. Place turns an AdLayout
 * into a RectTransform; Group, Panel and Label create a child object with it, and both kinds of
 * button are a Panel that takes the pointer plus an optional Label. Nothing is remembered between
 * calls: a builder returns what it made and the caller keeps the reference. Click handlers arrive
 * as weak pointers, so a button works only while the caller holds the shared one.
 */
#include "services/ads/AdUi.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "services/ads/CallToAction.h"

namespace services::ads {

// Reuses a RectTransform that is already there, so the object never gets a second one. The size is
// added to the span between the anchors: with AdLayout::Fill the anchors are 0 and 1 and the size
// 0, so the rect equals its parent; with both anchors on one point it is the whole size.
engine::RectTransform& AdUi::Place(engine::GameObject& object, const AdLayout& layout) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) rect = &object.AddComponent<engine::RectTransform>();
    rect->SetAnchors(layout.anchorMin, layout.anchorMax);
    rect->SetPivot(layout.pivot);
    rect->SetSizeDelta(layout.size);
    rect->SetAnchoredPosition(layout.position);
    return *rect;
}

engine::GameObject& AdUi::Canvas(const std::string& name, int sortOrder) {
    engine::GameObject& root = engine::GameObject::Create(name);
    root.AddComponent<engine::RectTransform>();
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    canvas.SetSortOrder(sortOrder);
    // Portrait or landscape, the whole layout fits inside the safe area, and a unit never goes
    // below a third of a point, so the close button stays a thumb's size on any screen.
    canvas.SetScaleMode(engine::Canvas::ScaleMode::FitReference);
    canvas.SetMinimumPointsPerUnit(1.0f / 3.0f);
    engine::Object::DontDestroyOnLoad(root);
    return root;
}

engine::GameObject& AdUi::Group(engine::Transform& parent, const std::string& name, const AdLayout& layout) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    Place(object, layout);
    return object;
}

engine::Image& AdUi::Panel(engine::Transform& parent, const std::string& name, const AdLayout& layout,
                           const engine::Sprite& sprite, engine::Color color, bool raycast) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    Place(object, layout);
    auto& image = object.AddComponent<engine::Image>();
    image.SetSprite(sprite);
    image.SetColor(color);
    image.SetRaycastTarget(raycast);
    return image;
}

engine::Text& AdUi::Label(engine::Transform& parent, const std::string& name, const AdLayout& layout,
                          const std::string& text, int fontSize, engine::Color color,
                          engine::Text::Alignment alignment, bool bold) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    Place(object, layout);
    auto& label = object.AddComponent<engine::Text>();
    label.SetRichText(false);  // captions come from code and unit ids, never markup
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetBold(bold);
    // A caption lies over its button, so it must let the pointer through to the image below, which
    // takes the tap.
    label.SetRaycastTarget(false);
    return label;
}

engine::GameObject& AdUi::Button(engine::Transform& parent, const std::string& name, const AdLayout& layout,
                                 const engine::Sprite& sprite, engine::Color color,
                                 const std::string& caption, int fontSize,
                                 std::weak_ptr<std::function<void()>> onClick) {
    engine::Image& image = Panel(parent, name, layout, sprite, color, true);
    engine::GameObject& object = image.gameObject();
    auto& button = object.AddComponent<engine::Button>();
    button.SetTargetGraphic(&image);
    // The pointer is locked at each click, and the local shared copy keeps the handler alive while
    // it runs, even if the handler makes its owner let go of it. With an expired or empty handler
    // the click does nothing.
    button.OnClick().AddListener(engine::Action::Owned(&button, [onClick] {
        if (auto handler = onClick.lock()) {
            if (*handler) (*handler)();
        }
    }));
    if (!caption.empty()) {
        Label(object.transform(), name + " Caption", AdLayout::Fill(), caption, fontSize,
              engine::Color::White(), engine::Text::Alignment::MiddleCenter, true);
    }
    return object;
}

engine::GameObject& AdUi::SafeGroup(engine::Transform& parent, const std::string& name) {
    engine::GameObject& object = Group(parent, name, AdLayout::Fill());
    object.AddComponent<engine::SafeArea>().Fit();
    return object;
}

// Returns the component rather than its object so that the caller can Arm it; until then its
// threshold is 0. An empty caption builds no label, for callers that add one of their own.
CallToAction& AdUi::CallToActionButton(engine::Transform& parent, const std::string& name,
                                       const AdLayout& layout, engine::Color color,
                                       const std::string& caption, int fontSize, engine::Color textColor,
                                       std::weak_ptr<std::function<void()>> onClick) {
    engine::Image& image = Panel(parent, name, layout, engine::Sprite::RoundedRectangle(40.0f), color, true);
    auto& action = image.gameObject().AddComponent<CallToAction>();
    action.SetOnClick(std::move(onClick));
    if (!caption.empty())
        Label(image.transform(), name + " Caption", AdLayout::Fill(), caption, fontSize, textColor,
              engine::Text::Alignment::MiddleCenter, true);
    return action;
}

std::optional<ScreenRect> AdUi::WindowRect(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.Get();
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    // The smallest and largest coordinates are taken, so the order of the corners doesn't matter.
    // In a screen 1920 high, corners at x 60 to 1020 and y 1770 to 1920 give x 60, y 0, width 960,
    // height 150.
    std::array<engine::Vector2, 4> corners = rect->ScreenCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Screen corners are y up from the bottom; the window is addressed y down from the top.
    return ScreenRect{minX, float(engine::Screen::Height()) - maxY, maxX - minX, maxY - minY};
}

void AdUi::DestroyRoot(const engine::Ref<engine::GameObject>& root) {
    if (engine::GameObject* o = root.Get()) {
        // A destroy takes effect at the end of the frame, so the object can still be found after
        // one was requested; this avoids asking twice.
        if (!o->IsDestroyRequested()) engine::Object::Destroy(o);
    }
}

}  // namespace services::ads
