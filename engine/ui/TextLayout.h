#pragma once
// Lays a label out in its rect: its rich-text runs broken into words and line breaks, lines
// filled and wrapped at the rect's width, the block aligned nine ways, and each visible glyph
// placed as a quad. What the renderer gets is the quads, in pixels from the rect's bottom-left
// corner; how they are drawn is its business.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Text;
class TextFont;

/// A glyph placed by the layout, in pixels from the bottom-left corner of the label's rect.
struct GlyphQuad {
    float x0, y0, x1, y1;
    Vector2 uvMin, uvMax;
    Color color;
    bool bold;
};

/// Lays out `text` in a `width` x `height` pixel rect into `out` (emptied first); `pixelsPerUnit`
/// turns font sizes (canvas units) into pixels. Nothing when the font is not loaded.
void LayOutText(const TextFont& font, const Text& text, float width, float height, float pixelsPerUnit,
                std::vector<GlyphQuad>& out);

}  // namespace engine
