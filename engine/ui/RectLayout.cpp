/*
 * Builds layout values for common placements and copies them onto a RectTransform through its
 * setters.
 */
#include "engine/ui/RectLayout.h"

#include "engine/ui/RectTransform.h"

namespace engine {

RectLayout RectLayout::At(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot) {
    RectLayout l;
    l.anchorMin = l.anchorMax = anchor;
    l.pivot = pivot;
    l.anchoredPosition = position;
    l.sizeDelta = size;
    return l;
}

RectLayout RectLayout::Stretch(Vector2 insetMin, Vector2 insetMax) {
    RectLayout l;
    l.anchorMin = {0.0f, 0.0f};
    l.anchorMax = {1.0f, 1.0f};
    // Insets (10, 20) and (30, 40) give a sizeDelta of (-40, -60) and a position of (-10, -10).
    l.sizeDelta = -(insetMin + insetMax);
    // The pivot (centre) sits halfway between the inset edges.
    l.anchoredPosition = (insetMin - insetMax) * 0.5f;
    return l;
}

RectLayout RectLayout::HorizontalBand(float anchorY, Vector2 position, float height) {
    RectLayout l;
    l.anchorMin = {0.0f, anchorY};
    l.anchorMax = {1.0f, anchorY};
    l.pivot = {0.5f, anchorY};
    l.anchoredPosition = position;
    l.sizeDelta = {0.0f, height};
    return l;
}

// Each setter checks its own values and lays out the subtree again, so a non-finite field is
// refused while the others still apply.
void RectLayout::ApplyTo(RectTransform& rect) const {
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(anchoredPosition);
}

}  // namespace engine
