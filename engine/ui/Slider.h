#pragma once
// A value between a minimum and a maximum (0 and 1 by default), always clamped, shown by a fill
// rect whose anchors follow it (and an optional handle). Set it from code (a tween, a progress
// bar) or, when interactable, by pressing and dragging along it. OnValueChanged() is raised with
// the new value whenever it really changes, except through SetValueWithoutNotify.

#include "engine/core/Ref.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    /// In [MinValue, MaxValue]; 0 at first.
    float Value() const { return m_value; }
    /// Clamped to [MinValue, MaxValue]; a non-finite value is refused with a log line.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }
    /// Needs min < max (both finite), else refused with a log line; the value is clamped again.
    void SetRange(float minValue, float maxValue);
    /// Where the value lies in the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction direction);
    /// The rect that shows the value: its anchors along the slider's axis become 0..value (its
    /// offsets are left alone, so keep them zero for an exact bar).
    RectTransform* FillRect() const { return m_fill.Get(); }
    void SetFillRect(RectTransform* fill);
    /// A rect anchored at the value along the axis (a knob); optional.
    RectTransform* HandleRect() const { return m_handle.Get(); }
    void SetHandleRect(RectTransform* handle);

    UiEvent<float>& OnValueChanged() { return m_onValueChanged; }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    /// Takes the value under the pointer, measured along the fill's parent (or the slider).
    void SetFromPointer(const PointerEventData& eventData);
    bool Reversed() const {
        return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    }
    bool Vertical() const {
        return m_direction == Direction::BottomToTop || m_direction == Direction::TopToBottom;
    }

    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 1.0f;
    Direction m_direction = Direction::LeftToRight;
    Ref<RectTransform> m_fill;
    Ref<RectTransform> m_handle;
    UiEvent<float> m_onValueChanged;
};

}  // namespace engine
