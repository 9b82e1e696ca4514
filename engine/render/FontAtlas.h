#pragma once
// One TrueType font baked into a signed-distance-field atlas with stb_truetype, so text stays
// crisp at any size from one texture: printable ASCII, Latin-1 and a few symbols (arrows, stars,
// check marks). Measures and lays out strings for the renderer; CPU side only.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class FontAtlas {
public:
    /// Em size in pixels the glyphs are baked at; the SDF stays sharp well above and below it.
    /// Sizes everywhere here are em sizes, as font sizes usually are.
    static constexpr float kBakePixels = 48.0f;
    static constexpr int kAtlasWidth = 1024;
    /// The game's font.
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    struct Glyph {
        float advance = 0;                     ///< pen advance in bake pixels
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< quad from the pen on the baseline, bake pixels, y up
        Vector2 uvMin, uvMax;                  ///< atlas coordinates, v up
        bool visible = false;                  ///< has a quad (space has none)
    };

    /// Reads and bakes the font file. False (logged, atlas empty) when the file cannot be read
    /// or is not a font. With a cache directory set, a baked copy made from the same font bytes
    /// and bake settings is read instead of baking (a few ms instead of a few hundred); a fresh
    /// bake writes one there. A cache file that is unreadable or from another font or version is
    /// logged and baked over.
    bool Load(const std::string& path);
    /// Process-wide: where baked atlases are kept (the app's data directory); empty: no cache.
    /// Main thread, before the renderer starts.
    static void SetCacheDirectory(const std::string& dir);
    bool Loaded() const { return !m_glyphs.empty(); }

    /// The glyph for a code point; '?' for one not baked (nullptr only when nothing is loaded).
    const Glyph* Find(std::uint32_t codepoint) const;
    /// Extra advance between two code points in bake pixels (negative brings them closer).
    float Kerning(std::uint32_t left, std::uint32_t right) const;
    /// Font metrics in bake pixels, y up from the baseline (descent is negative).
    float Ascent() const { return m_ascent; }
    float Descent() const { return m_descent; }
    float LineHeight() const { return m_ascent - m_descent + m_lineGap; }

    /// Width in pixels of one line at `pixelSize` (the font's em height in pixels).
    float MeasureLine(std::string_view utf8, float pixelSize) const;

    /// Single-channel distance field, kAtlasWidth x Height(), row 0 at the bottom.
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }
    /// Frees the distance field once it is uploaded; the metrics stay (Pixels() is then empty).
    void ReleasePixels() { std::vector<std::uint8_t>().swap(m_pixels); }
    int Height() const { return m_height; }

    /// Decodes one UTF-8 code point at `i` and moves past it; invalid bytes read as U+FFFD.
    static std::uint32_t NextCodepoint(std::string_view text, std::size_t& i);

private:
    bool Bake(const std::vector<unsigned char>& data, const std::string& path);
    /// The cache file's contents into this atlas; false (atlas untouched) on any mismatch.
    bool ReadCache(const std::string& file, std::uint64_t key);
    void WriteCache(const std::string& file, std::uint64_t key) const;

    std::unordered_map<std::uint32_t, Glyph> m_glyphs;
    std::vector<float> m_asciiKerning;                   // 95 x 95 printable ASCII pairs
    std::unordered_map<std::uint64_t, float> m_kerning;  // other pairs that kern
    std::vector<std::uint8_t> m_pixels;
    int m_height = 0;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
};

}  // namespace engine
