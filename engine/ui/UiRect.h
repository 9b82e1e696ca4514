#pragma once
// An axis-aligned rectangle in a UI object's local space (canvas units), y up.

#include "engine/core/Math.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr UiRect() = default;
    constexpr UiRect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 Size() const { return {width, height}; }
    /// Half-open: the min edges are inside, the max edges outside, so two rects that touch never
    /// both contain a point. A rect with no area (or a negative size) contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    /// Equal to within engine precision (1e-4 per field, canvas units are pixels).
    bool operator==(const UiRect& o) const {
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
        return near(x, o.x) && near(y, o.y) && near(width, o.width) && near(height, o.height);
    }
};

}  // namespace engine
