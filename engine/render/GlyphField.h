#pragma once
// One glyph's signed distance field, byte for byte the field stb_truetype's stbtt_GetGlyphSDF
// makes, in a fraction of its time. stb measures every pixel against every edge of the glyph and
// casts every pixel's winding ray through every edge; but a pixel further than the field's reach
// from all edges is clamped to 0 or 255 whatever its distance, so this bake only measures the
// edges within reach of a pixel (and only the edges a row's ray can cross), with stb's own
// arithmetic for each edge it does measure.

#include <cstdint>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

struct GlyphField {
    int width = 0, height = 0;         ///< 0 x 0 for a glyph with no outline (a space)
    int xoff = 0, yoff = 0;            ///< the field's top-left corner from the pen, pixels, y down
    std::vector<std::uint8_t> pixels;  ///< width x height, rows top down
};

/// The field of glyph `glyph` of `font` with stbtt_GetGlyphSDF's parameters and meaning:
/// `scale` pixels per font unit, `padding` pixels around the outline, `onEdge` the value on the
/// outline, `pixelDistanceScale` the value's change per pixel of distance. Any thread, one font
/// at a time per call (stb's font info is only read).
GlyphField BakeGlyphField(const stbtt_fontinfo& font, float scale, int glyph, int padding,
                          std::uint8_t onEdge, float pixelDistanceScale);

}  // namespace engine
