/*
 * Builds sprites by kind: each factory starts from a plain rectangle in the given colour and sets
 * just the fields its kind needs. Unusable arguments are logged and replaced by a simpler shape,
 * so callers have no failure to handle.
 */
#include "engine/ui/Sprite.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Sprite Sprite::Rectangle(Color color) {
    Sprite s;
    s.color = color;
    return s;
}

Sprite Sprite::RoundedRectangle(float cornerRadius, Color color) {
    Sprite s = Rectangle(color);
    s.kind = Kind::RoundedRectangle;
    // The finite test is needed besides the comparison, since NaN < 0 is false.
    if (!std::isfinite(cornerRadius) || cornerRadius < 0.0f) {
        Log::Warning("Sprite: corner radius {} is not usable; square corners instead", cornerRadius);
        cornerRadius = 0.0f;
    }
    s.cornerRadius = cornerRadius;
    return s;
}

Sprite Sprite::Circle(Color color) {
    Sprite s = Rectangle(color);
    s.kind = Kind::Circle;
    return s;
}

Sprite Sprite::Ring(float thickness, Color color) {
    Sprite s = Rectangle(color);
    // Zero is refused here, unlike for a corner radius, as such a ring would have no width.
    if (!std::isfinite(thickness) || thickness <= 0.0f) {
        Log::Warning("Sprite: ring thickness {} is not usable; a full circle instead", thickness);
        s.kind = Kind::Circle;
        return s;
    }
    s.kind = Kind::Ring;
    s.thickness = thickness;
    return s;
}

Sprite Sprite::Named(const std::string& atlasPicture, Color color) {
    Sprite s = Rectangle(color);
    if (atlasPicture.empty()) {
        Log::Warning("Sprite: an atlas picture without a name; a plain rectangle instead");
        return s;
    }
    s.kind = Kind::Atlas;
    s.name = atlasPicture;
    return s;
}

}  // namespace engine
