#pragma once
// A RectTransform's layout as a value, for builders: say where a rect goes in one expression.

#include "engine/core/Math.h"

namespace engine {

class RectTransform;

struct RectLayout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    /// A fixed `size` whose pivot sits `position` away from one point of the parent (`anchor`:
    /// 0,0 bottom left .. 1,1 top right).
    static RectLayout At(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f});
    /// A fixed size at the parent's centre.
    static RectLayout Centered(Vector2 size, Vector2 position = {}) {
        return At({0.5f, 0.5f}, position, size);
    }
    /// Fills the parent, inset by `insetMin` from its left and bottom edges and `insetMax` from its
    /// right and top edges.
    static RectLayout Stretch(Vector2 insetMin = {}, Vector2 insetMax = {});
    /// A band across the parent's full width, `height` tall, hanging from the parent's height
    /// fraction `anchorY` (pivot y = anchorY): HorizontalBand(1, {0, 0}, 120) is a top bar.
    static RectLayout HorizontalBand(float anchorY, Vector2 position, float height);

    void ApplyTo(RectTransform& rect) const;
};

}  // namespace engine
