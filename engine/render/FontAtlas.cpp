/*
 * Turns a TrueType font into a distance-field texture plus glyph boxes, advances and kerning, and
 * measures text with them. Load() reads the font bytes, tries a baked copy keyed by those bytes,
 * and otherwise runs Bake() and stores the result. Bake() makes a field for each glyph, packs the
 * fields tallest first into shelves, and copies them into a texture whose height is a power of
 * two. Lookups then use the stored tables alone, in bake pixels, and MeasureLine() scales to the
 * requested size at the end.
 */
#include "engine/render/FontAtlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/GlyphField.h"

namespace engine {
namespace {

constexpr int kPadding = 6;  // distance field reach in bake pixels
constexpr unsigned char kOnEdge = 128;
// About 21.3 levels per bake pixel, so 6 pixels of distance use up the 128 levels between the edge
// value and 0.
constexpr float kDistanceScale = 128.0f / float(kPadding);

// The control codes 127 to 159 are left out. U+FFFD is included because NextCodepoint() returns it
// for malformed input. Changing this set changes what a bake holds, but the list itself is not
// part of the cache key; kFontBakeVersion is.
std::vector<std::uint32_t> BakedCodepoints() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = 32; c < 127; ++c) out.push_back(c);
    for (std::uint32_t c = 160; c < 256; ++c) out.push_back(c);
    for (std::uint32_t c :
         {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u, 0x2191u,
          0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2665u, 0x2713u, 0x2715u, 0x25B6u, 0x25C0u, 0xFFFDu}) {
        out.push_back(c);
    }
    return out;
}

}  // namespace

// `i` must be below s.size(), as the first byte is read unchecked. Every path moves `i` forward,
// so a loop that runs until the end of the text finishes even on malformed bytes.
std::uint32_t FontAtlas::NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence would run past the end: the rest of the text is consumed as one replacement
    // character.
    if (i + std::size_t(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + std::size_t(k));
        // Stops on the offending byte instead of skipping it, so it is decoded next as a start of
        // its own: in C3 41 42 the C3 gives U+FFFD and the 'A' survives.
        if ((b & 0xC0) != 0x80) {
            i += std::size_t(k);
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return cp;
}

bool FontAtlas::Load(const std::string& path) {
    // Emptied before anything can fail, so Loaded() is false after a failed load, even if another
    // font was loaded before.
    m_glyphs.clear();
    m_kerning.clear();
    m_asciiKerning.clear();
    m_pixels.clear();
    m_height = 0;

    // No font file is this big; a larger one is not a font.
    constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, data, kMaxFontBytes)) {
        Log::Error("font: cannot open '{}'; text will not be drawn", path);
        return false;
    }
    const std::string cacheFile = CacheFileFor(path);
    // Made from the contents, not the path, so a font file replaced under the same name no longer
    // matches its old copy.
    const std::uint64_t key = CacheKey(data);
    if (!cacheFile.empty() && std::filesystem::exists(cacheFile)) {
        if (ReadCache(cacheFile, key)) {
            Log::Info("font: {} glyphs of '{}' from the baked copy '{}'", m_glyphs.size(), path, cacheFile);
            return true;
        }
        Log::Warning("font: the baked copy '{}' is unreadable or from another font or version; baking again",
                     cacheFile);
    }
    if (!Bake(data, path)) return false;
    if (!cacheFile.empty()) WriteCache(cacheFile, key);
    return true;
}

bool FontAtlas::Bake(const std::vector<unsigned char>& data, const std::string& path) {
    stbtt_fontinfo font;
    // An empty file passes ReadWholeFile(), hence the check here before stb_truetype looks at the
    // data. From a font collection the first font is taken.
    if (data.empty() || stbtt_GetNumberOfFonts(data.data()) < 1 ||
        !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("font: '{}' is not a TrueType font; text will not be drawn", path);
        return false;
    }
    // Maps font units to pixels by em size: with 2048 units per em, an advance of 1024 becomes 24
    // bake pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    m_ascent = float(ascent) * scale;
    m_descent = float(descent) * scale;
    m_lineGap = float(lineGap) * scale;

    // What the packing sorts: the glyph, its size and where its field is. Kept trivially
    // copyable, as the baked glyphs always were: a standard library may sort such elements
    // another way (libc++ switches to insertion sort at another length), and the order of glyphs
    // of equal height is where each lands in the atlas.
    struct Baked {
        std::uint32_t cp;
        int width, height;
        std::size_t field;
    };
    static_assert(std::is_trivially_copyable_v<Baked>);
    std::vector<GlyphField> fields;
    std::vector<Baked> baked;
    const std::vector<std::uint32_t> codepoints = BakedCodepoints();
    for (std::uint32_t cp : codepoints) {
        const int index = stbtt_FindGlyphIndex(&font, int(cp));
        // Index 0 is the font's missing-glyph shape. Space is let through regardless, so that it
        // has an advance.
        if (index == 0 && cp != 32) continue;  // not in this font
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
        Glyph g;
        g.advance = float(advance) * scale;
        // Stored before the field is made: a glyph without an outline keeps its advance and stays
        // invisible.
        m_glyphs[cp] = g;
        GlyphField field = BakeGlyphField(font, scale, index, kPadding, kOnEdge, kDistanceScale);
        if (field.width > 0 && field.height > 0) {
            baked.push_back({cp, field.width, field.height, fields.size()});
            fields.push_back(std::move(field));
        }
    }

    // Shelf packing, rows from the bottom of the texture. Unstable, as it always was: the same
    // order of equal heights keeps the atlas as it was.
    std::sort(baked.begin(), baked.end(), [](const Baked& a, const Baked& b) { return a.height > b.height; });
    // Starting at 1 and adding 1 after each glyph leaves an empty texel around every field, so
    // filtering at a glyph's edge does not pick up its neighbour. A 40-wide glyph at x 1 puts the
    // next at 42.
    int x = 1, y = 1, shelf = 0;
    std::vector<std::pair<int, int>> places;
    for (const Baked& b : baked) {
        if (x + b.width + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        // places[i] belongs to baked[i] in sorted order; the copy loop below depends on that
        // pairing.
        places.emplace_back(x, y);
        x += b.width + 1;
        shelf = std::max(shelf, b.height);
    }
    // Doubles up to the first power of two that holds all shelves and the top border: y 301 with a
    // shelf of 50 needs 352 rows and gets 512.
    int height = 1;
    while (height < y + shelf + 1) height *= 2;
    m_height = height;
    m_pixels.assign(std::size_t(kAtlasWidth) * std::size_t(height), 0);
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const GlyphField& f = fields[baked[i].field];
        const auto [px, py] = places[i];
        for (int row = 0; row < f.height; ++row) {
            // The field's rows run top down; the atlas runs bottom up.
            std::memcpy(&m_pixels[std::size_t(py + row) * kAtlasWidth + std::size_t(px)],
                        f.pixels.data() + std::size_t(f.height - 1 - row) * std::size_t(f.width),
                        std::size_t(f.width));
        }
        Glyph& g = m_glyphs[baked[i].cp];
        g.visible = true;
        g.x0 = float(f.xoff);
        g.x1 = float(f.xoff + f.width);
        // A field with yoff -35 and height 36 gives y1 = 35 and y0 = -1, one pixel below the
        // baseline.
        g.y1 = float(-f.yoff);  // the field's y runs down from the baseline
        g.y0 = float(-f.yoff - f.height);
        g.uvMin = {float(px) / float(kAtlasWidth), float(py) / float(height)};
        g.uvMax = {float(px + f.width) / float(kAtlasWidth), float(py + f.height) / float(height)};
    }

    // Row is the left character, column the right one: 'A' (65) before 'V' (86) sits at 33 * 95 +
    // 54 = 3189.
    m_asciiKerning.assign(95 * 95, 0.0f);
    for (std::uint32_t a = 32; a < 127; ++a) {
        for (std::uint32_t b = 32; b < 127; ++b) {
            m_asciiKerning[(a - 32) * 95 + (b - 32)] =
                float(stbtt_GetCodepointKernAdvance(&font, int(a), int(b))) * scale;
        }
    }
    std::vector<std::pair<std::uint32_t, int>> indices;
    for (std::uint32_t cp : codepoints) {
        if (const int index = stbtt_FindGlyphIndex(&font, int(cp)); index != 0)
            indices.emplace_back(cp, index);
    }
    for (const auto& [a, ia] : indices) {
        for (const auto& [b, ib] : indices) {
            // Both are ASCII and already in the table; Kerning() never looks in the map for such
            // pairs.
            if (a < 127 && b < 127) continue;
            const int k = stbtt_GetGlyphKernAdvance(&font, ia, ib);
            // The left code point fills the high 32 bits, so the order of the pair matters. Zero
            // results are not stored, since a failed lookup reads as 0.
            if (k != 0) m_kerning[(std::uint64_t(a) << 32) | b] = float(k) * scale;
        }
    }
    Log::Info("font: baked {} glyphs of '{}' into a {}x{} distance field", m_glyphs.size(), path, kAtlasWidth,
              height);
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(std::uint32_t codepoint) const {
    auto it = m_glyphs.find(codepoint);
    if (it != m_glyphs.end()) return &it->second;
    it = m_glyphs.find('?');
    return it == m_glyphs.end() ? nullptr : &it->second;
}

float FontAtlas::Kerning(std::uint32_t left, std::uint32_t right) const {
    if (left >= 32 && left < 127 && right >= 32 && right < 127) {
        return m_asciiKerning.empty() ? 0.0f : m_asciiKerning[(left - 32) * 95 + (right - 32)];
    }
    auto it = m_kerning.find((std::uint64_t(left) << 32) | right);
    return it == m_kerning.end() ? 0.0f : it->second;
}

float FontAtlas::MeasureLine(std::string_view utf8, float pixelSize) const {
    float width = 0.0f;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\n') break;
        const Glyph* g = Find(cp);
        if (!g) return 0.0f;
        // A `previous` of 0 means there is no left neighbour yet, so the first glyph gets no
        // kerning.
        if (previous) width += Kerning(previous, cp);
        width += g->advance;
        previous = cp;
    }
    // Sums stay in bake pixels until here: 96 at pixelSize 24 becomes 96 * 24 / 48 = 48.
    return width * pixelSize / kBakePixels;
}

}  // namespace engine
