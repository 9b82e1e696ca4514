#pragma once
// Ready-made UI objects for builders: each call creates the object(s) under `parent` with a
// RectTransform laid out by `layout` and returns the main component.

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {

class Button;
class Canvas;
class EventSystem;
class Image;
class RectTransform;
class Slider;
class Transform;

class UiFactory {
public:
    /// A root object with a RectTransform and an overlay Canvas at `sortOrder`.
    static Canvas& CreateCanvas(const std::string& name, int sortOrder = 0);
    /// An empty rect (a panel to group things, a layout box).
    static RectTransform& CreateRect(Transform& parent, const std::string& name, const RectLayout& layout);
    static Image& CreateImage(Transform& parent, const std::string& name, const RectLayout& layout,
                              const Sprite& sprite = Sprite::Rectangle(), Color color = Color::White());
    static Text& CreateText(Transform& parent, const std::string& name, const RectLayout& layout,
                            const std::string& text, int fontSize, Color color = Color::White(),
                            Text::Alignment alignment = Text::Alignment::MiddleCenter);
    /// An Image with a Button (the image is its target graphic) and, for a non-empty `label`, a
    /// child "Label" Text filling it.
    static Button& CreateButton(Transform& parent, const std::string& name, const RectLayout& layout,
                                const Sprite& sprite, Color color, const std::string& label = "",
                                int labelSize = Text::kDefaultFontSize, Color labelColor = Color::Black());
    /// A Slider over a "Background" image with a "Fill Area" holding the "Fill" image. Not
    /// interactable unless asked (a progress bar): then nothing in it is a raycast target and its
    /// colours are never dimmed.
    static Slider& CreateSlider(Transform& parent, const std::string& name, const RectLayout& layout,
                                Color background, Color fill, bool interactable = false);
    /// The live EventSystem, or a new "EventSystem" object kept through scene loads. Call it first
    /// in the first scene build so it routes the pointer before any game Update.
    static EventSystem& CreateEventSystem();
};

}  // namespace engine
