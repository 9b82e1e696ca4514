#pragma once
// The shared part of controls (Button, Slider): the interactable flag and press feedback. While a
// press it took is held and the pointer is over it, its target graphic is tinted with the pressed
// colour; a control that is not interactable is tinted with the disabled colour, takes no action,
// and still blocks the pointer through its graphic.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    /// Multipliers of the target graphic's colour, one per state.
    struct Tints {
        Color normal = Color::White();
        Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    /// The graphic tinted for feedback: the one set here, else the Graphic on this object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const Tints& GetTints() const { return m_tints; }
    void SetTints(const Tints& tints);

    /// Held down by a press it took, with the pointer over it, and interactable.
    bool IsPressed() const;
    /// The tint its state asks for now.
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    /// Follows the pointer leaving and coming back while held.
    void LateUpdate() override { ApplyTint(); }
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;

protected:
    /// Writes CurrentTint() into the target graphic.
    void ApplyTint();
    bool Held() const { return m_held; }

private:
    Ref<Graphic> m_target;
    Tints m_tints;
    bool m_interactable = true;
    bool m_held = false;
};

}  // namespace engine
