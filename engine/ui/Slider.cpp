/*
 * Keeps a finite value inside a range and mirrors it in the anchors of a fill and a handle. Value
 * changes end in Set, which clamps, updates the visuals and then notifies. Pointer input runs the
 * drawing backwards: the screen point becomes a fraction of the track's length, is flipped for
 * reversed directions and is then mapped into the range.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    if (!std::isfinite(value)) {
        Log::Error("Slider '{}': value {} is not a number; it stays {}", Name(), value, m_value);
        return;
    }
    const float clamped = Mathf::Clamp(value, m_min, m_max);
    const bool changed = clamped != m_value;
    m_value = clamped;
    UpdateVisuals();
    // Listeners are called last, so one that reads the slider or sets it again finds value and
    // visuals already in step.
    if (changed && notify) m_onValueChanged.Invoke(m_value);
}

void Slider::SetRange(float minValue, float maxValue) {
    // A strict min < max keeps the divisor in NormalizedValue() above zero.
    if (!std::isfinite(minValue) || !std::isfinite(maxValue) || !(minValue < maxValue)) {
        Log::Error("Slider '{}': range {}..{} refused (needs min < max); it stays {}..{}", Name(), minValue,
                   maxValue, m_min, m_max);
        return;
    }
    m_min = minValue;
    m_max = maxValue;
    // The new range may move the value, which notifies: 0.8 becomes 0.5 in 0..0.5. Even an
    // unchanged value needs its visuals updated, as its fraction differs.
    Set(m_value, true);
}

float Slider::NormalizedValue() const {
    return (m_value - m_min) / (m_max - m_min);
}

void Slider::SetNormalizedValue(float normalized) {
    if (!std::isfinite(normalized)) {
        Log::Error("Slider '{}': normalized value {} is not a number; it stays {}", Name(), normalized,
                   NormalizedValue());
        return;
    }
    SetValue(Mathf::LerpUnclamped(m_min, m_max, Mathf::Clamp01(normalized)));
}

void Slider::SetDirection(Direction direction) {
    m_direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* fill) {
    m_fill = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    m_handle = handle;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const int axis = Vertical() ? 1 : 0;
    auto along = [axis](Vector2 v, float value) {
        if (axis == 0)
            v.x = value;
        else
            v.y = value;
        return v;
    };
    if (RectTransform* fill = m_fill.Get()) {
        // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed; across the axis it keeps
        // the full 0 to 1.
        Vector2 lo = along(Vector2::Zero(), Reversed() ? 1.0f - n : 0.0f);
        Vector2 hi = along(Vector2::One(), Reversed() ? 1.0f : n);
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = m_handle.Get()) {
        const float at = Reversed() ? 1.0f - n : n;
        handle->SetAnchors(along(Vector2::Zero(), at), along(Vector2::One(), at));
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    RectTransform* area = nullptr;
    // The fill's parent is measured because the fill itself resizes with the value.
    if (RectTransform* fill = m_fill.Get(); fill && fill->transform().Parent()) {
        area = fill->transform().Parent()->gameObject().GetComponent<RectTransform>();
    }
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, eventData.position,
                                                                  eventData.pressEventCamera, local)) {
        return;
    }
    const UiRect rect = area->Rect();
    const float length = Vertical() ? rect.height : rect.width;
    if (!(length > 0.0f)) return;
    // Subtracting the rect's origin removes the pivot offset: with rect.x -100 and width 200,
    // local.x 50 gives 0.75. Points beyond the ends are clamped in SetNormalizedValue.
    float n = Vertical() ? (local.y - rect.y) / rect.height : (local.x - rect.x) / rect.width;
    if (Reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (Interactable()) SetFromPointer(eventData);
}

void Slider::OnDrag(const PointerEventData& eventData) {
    // Held() ignores drags whose press was not taken or was dropped by disabling.
    if (Interactable() && Held()) SetFromPointer(eventData);
}

}  // namespace engine
