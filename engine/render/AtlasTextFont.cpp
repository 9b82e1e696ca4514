/*
 * Answers glyph lookups by copying the font atlas's entry, field by field, into the caller's
 * glyph.
 */
#include "engine/render/AtlasTextFont.h"

namespace engine {

bool AtlasTextFont::FindGlyph(std::uint32_t codepoint, Glyph& out) const {
    const FontAtlas::Glyph* g = m_atlas.Find(codepoint);
    // On a miss, `out` keeps whatever it held before.
    if (!g) return false;
    out.advance = g->advance;
    out.x0 = g->x0;
    out.y0 = g->y0;
    out.x1 = g->x1;
    out.y1 = g->y1;
    out.uvMin = g->uvMin;
    out.uvMax = g->uvMax;
    out.visible = g->visible;
    return true;
}

}  // namespace engine
