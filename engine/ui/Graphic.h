#pragma once
// Something a canvas draws (an Image, a Text) and, when it is a raycast target, something that
// catches the pointer. It needs a RectTransform on its object; its rect is the area drawn and hit.
// A disabled Graphic is neither drawn nor hit.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color GetColor() const { return m_color; }
    /// Non-finite channels are refused with a log line.
    void SetColor(Color color);
    /// Sets the alpha only.
    void SetAlpha(float alpha);
    /// A raycast target catches the pointer: it takes presses for the handlers at or above it,
    /// and blocks everything below it even when nothing handles them.
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }
    /// A raycast target that lets presses through still takes them for its handlers, but a press
    /// on it is not the interface's: EventSystem::IsPressOnInterface reads false, so game code
    /// that watches the raw pointer may act on it. For touch areas laid over the play (a
    /// joystick's pad); everything else keeps the default, false.
    bool LetsPressThrough() const { return m_letsPressThrough; }
    void SetLetsPressThrough(bool through) { m_letsPressThrough = through; }
    /// A multiplier set by the control that owns this graphic (a button's press feedback); white
    /// when none does.
    Color Tint() const { return m_tint; }
    void SetTint(Color tint) { m_tint = tint; }
    /// The colour to draw with: colour times tint (an Image also multiplies its sprite's colour).
    virtual Color DrawColor() const { return m_color * m_tint; }

    /// The RectTransform on this object, or nullptr (logged once) when it has none.
    RectTransform* GetRectTransform() const;
    /// The root canvas this graphic is drawn by, or nullptr.
    Canvas* GetCanvas() const;
    /// True when a screen point (pixels, y up) seen through `eventCamera` (nullptr for overlays)
    /// falls inside the rect. Ignores RaycastTarget; the EventSystem checks that.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera) const;

protected:
    bool m_raycastTarget = true;
    bool m_letsPressThrough = false;

private:
    Color m_color = Color::White();
    Color m_tint = Color::White();
    mutable bool m_warnedNoRect = false;
};

}  // namespace engine
