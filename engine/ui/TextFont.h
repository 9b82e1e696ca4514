#pragma once
// The font as text layout sees it: metrics and glyph boxes in the pixels the glyphs were measured
// at, y up from the baseline. The renderer's font atlas stands behind it, so ui lays labels out
// without knowing how glyphs are baked or drawn.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class TextFont {
public:
    struct Glyph {
        float advance = 0;                     ///< pen advance in bake pixels
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< quad from the pen on the baseline, bake pixels, y up
        Vector2 uvMin, uvMax;                  ///< where the glyph's picture is in the font's texture
        bool visible = false;                  ///< has a quad (space has none)
    };

    virtual ~TextFont() = default;

    /// False while no font is loaded: nothing is laid out.
    virtual bool Loaded() const = 0;
    /// The em size in pixels the metrics below are given at.
    virtual float BakePixels() const = 0;
    /// The glyph for a code point into `out`; false when there is none to draw.
    virtual bool FindGlyph(std::uint32_t codepoint, Glyph& out) const = 0;
    /// Extra advance between two code points in bake pixels (negative brings them closer).
    virtual float Kerning(std::uint32_t left, std::uint32_t right) const = 0;
    /// Font metrics in bake pixels, y up from the baseline (descent is negative).
    virtual float Ascent() const = 0;
    virtual float Descent() const = 0;
    virtual float LineHeight() const = 0;
    /// Width in pixels of one line at `pixelSize` (the font's em height in pixels).
    virtual float MeasureLine(std::string_view utf8, float pixelSize) const = 0;
    /// Decodes one UTF-8 code point at `i` and moves past it, as MeasureLine reads the string, so
    /// what is measured and what is placed agree.
    virtual std::uint32_t NextCodepoint(std::string_view utf8, std::size_t& i) const = 0;
};

}  // namespace engine
