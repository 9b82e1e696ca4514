#pragma once
// What an Image shows: a named picture from the atlas, or a shape the renderer draws itself. The
// sprite's colour multiplies the Image's colour. Sizes are canvas units.

#include <string>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    enum class Kind {
        Rectangle,         ///< fills the rect
        RoundedRectangle,  ///< fills the rect with corners rounded by cornerRadius
        Circle,            ///< the ellipse inscribed in the rect
        Ring,              ///< that ellipse's outline, `thickness` wide inwards
        Atlas,             ///< the atlas picture `name`, stretched over the rect
    };

    Kind kind = Kind::Rectangle;
    std::string name;
    float cornerRadius = 0.0f;
    float thickness = 0.0f;
    Color color = Color::White();

    static Sprite Rectangle(Color color = Color::White());
    /// A negative or non-finite radius is logged and taken as 0.
    static Sprite RoundedRectangle(float cornerRadius, Color color = Color::White());
    static Sprite Circle(Color color = Color::White());
    /// A thickness that is not positive and finite is logged; the ring becomes a full circle.
    static Sprite Ring(float thickness, Color color = Color::White());
    /// An empty name is logged and gives a plain rectangle.
    static Sprite Named(const std::string& atlasPicture, Color color = Color::White());

    bool operator==(const Sprite& o) const = default;
};

}  // namespace engine
