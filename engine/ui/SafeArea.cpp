/*
 * Expresses the screen's safe insets as anchor fractions and applies them with zero size delta and
 * position, so the rect matches its anchored span exactly.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiRect SafeArea::AnchorsFor(int screenWidth, int screenHeight, const Screen::Insets& insets) {
    // At least 1, so a screen of zero size does not divide by zero.
    const float w = float(std::max(1, screenWidth)), h = float(std::max(1, screenHeight));
    const float left = insets.left / w, bottom = insets.bottom / h;
    // Width 1000 with insets 100 left and 50 right gives x 0.1 and width 0.85, so the right anchor
    // is 0.95.
    return {left, bottom, 1.0f - insets.right / w - left, 1.0f - insets.top / h - bottom};
}

void SafeArea::Fit() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) rect = &gameObject().AddComponent<RectTransform>();
    const UiRect anchors = AnchorsFor(Screen::Width(), Screen::Height(), Screen::SafeInsets());
    // Setters re-run the layout below: only when something moved.
    if (rect->AnchorMin() == anchors.Min() && rect->AnchorMax() == anchors.Max() &&
        rect->SizeDelta() == Vector2::Zero() && rect->AnchoredPosition() == Vector2::Zero())
        return;
    rect->SetAnchors(anchors.Min(), anchors.Max());
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(Vector2::Zero());
    rect->SetAnchoredPosition(Vector2::Zero());
}

}  // namespace engine
