/*
 * Assembles UI objects in layers: CreateRect makes a child object with a laid-out rect,
 * CreateImage and CreateText add a graphic to it, and buttons and sliders are composed from those.
 * Each call returns a reference to the main component, through which the caller can adjust the
 * result.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

Canvas& UiFactory::CreateCanvas(const std::string& name, int sortOrder) {
    GameObject& object = GameObject::Create(name);
    object.AddComponent<RectTransform>();
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.SetSortOrder(sortOrder);
    return canvas;
}

RectTransform& UiFactory::CreateRect(Transform& parent, const std::string& name, const RectLayout& layout) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = object.AddComponent<RectTransform>();
    layout.ApplyTo(rect);
    return rect;
}

Image& UiFactory::CreateImage(Transform& parent, const std::string& name, const RectLayout& layout,
                              const Sprite& sprite, Color color) {
    RectTransform& rect = CreateRect(parent, name, layout);
    Image& image = rect.gameObject().AddComponent<Image>();
    image.SetSprite(sprite);
    image.SetColor(color);
    return image;
}

Text& UiFactory::CreateText(Transform& parent, const std::string& name, const RectLayout& layout,
                            const std::string& text, int fontSize, Color color, Text::Alignment alignment) {
    RectTransform& rect = CreateRect(parent, name, layout);
    Text& label = rect.gameObject().AddComponent<Text>();
    // A size of zero or less is logged and leaves the label at its default font size.
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetText(text);
    return label;
}

Button& UiFactory::CreateButton(Transform& parent, const std::string& name, const RectLayout& layout,
                                const Sprite& sprite, Color color, const std::string& label, int labelSize,
                                Color labelColor) {
    Image& image = CreateImage(parent, name, layout, sprite, color);
    Button& button = image.gameObject().AddComponent<Button>();
    button.SetTargetGraphic(&image);
    // An empty label creates no child. Text is no raycast target by default, so presses over the
    // label reach the button's image.
    if (!label.empty()) {
        CreateText(image.transform(), "Label", RectLayout::Stretch(), label, labelSize, labelColor);
    }
    return button;
}

Slider& UiFactory::CreateSlider(Transform& parent, const std::string& name, const RectLayout& layout,
                                Color background, Color fill, bool interactable) {
    RectTransform& root = CreateRect(parent, name, layout);
    Image& back =
        CreateImage(root.transform(), "Background", RectLayout::Stretch(), Sprite::Rectangle(), background);
    // The fill gets a parent of its own that keeps its size while the fill's anchors follow the
    // value; the slider measures the pointer along this parent.
    RectTransform& area = CreateRect(root.transform(), "Fill Area", RectLayout::Stretch());
    Image& bar = CreateImage(area.transform(), "Fill", RectLayout::Stretch(), Sprite::Rectangle(), fill);
    bar.SetRaycastTarget(false);
    Slider& slider = root.gameObject().AddComponent<Slider>();
    // The root carries no Graphic, so without this the slider would find nothing to tint.
    slider.SetTargetGraphic(&bar);
    // The slider's value is still 0 here, so the bar's anchors collapse to zero width until a
    // value is set.
    slider.SetFillRect(bar.GetComponent<RectTransform>());
    slider.SetInteractable(interactable);
    // A progress bar keeps its colours: no dimming for "not interactable".
    if (!interactable) slider.SetTints({Color::White(), Color::White(), Color::White()});
    // The bar is already no raycast target, so turning the background off too lets the pointer
    // through a progress bar, while a usable slider takes its presses on the background.
    back.SetRaycastTarget(interactable);
    return slider;
}

EventSystem& UiFactory::CreateEventSystem() {
    // Calling this again returns the current event system instead of adding a second; a new one is
    // kept across scene loads.
    if (EventSystem* existing = EventSystem::Current()) return *existing;
    GameObject& object = GameObject::Create("EventSystem");
    Object::DontDestroyOnLoad(object);
    return object.AddComponent<EventSystem>();
}

}  // namespace engine
