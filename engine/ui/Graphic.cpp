/*
 * Guards a graphic's colour and ties hit tests to its RectTransform, without which it is never
 * hit.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

void Graphic::SetColor(Color color) {
    if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) ||
        !std::isfinite(color.a)) {
        Log::Error("Graphic '{}': colour ({}, {}, {}, {}) is not a number; kept", Name(), color.r, color.g,
                   color.b, color.a);
        return;
    }
    m_color = color;
}

void Graphic::SetAlpha(float alpha) {
    // Going through SetColor() means a NaN alpha is refused and the old colour stays whole.
    SetColor(m_color.WithAlpha(alpha));
}

RectTransform* Graphic::GetRectTransform() const {
    auto* rect = GetComponent<RectTransform>();
    if (!rect && !m_warnedNoRect) {
        m_warnedNoRect = true;
        Log::Warning("Graphic '{}' has no RectTransform; it is neither drawn nor hit", Name());
    }
    return rect;
}

Canvas* Graphic::GetCanvas() const {
    // Looks the component up directly, because GetRectTransform() would log a warning merely for
    // asking about the canvas.
    const RectTransform* rect = GetComponent<RectTransform>();
    return rect ? rect->RootCanvas() : nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
    RectTransform* rect = GetRectTransform();
    // The rect test comes first, since the utility takes a reference and needs an existing
    // RectTransform.
    return rect && RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, eventCamera);
}

}  // namespace engine
