// The quick glyph field against stb's own bake: the same bytes for every glyph the game bakes, in
// the game's font and in others of different shapes, at the game's settings and others.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include "engine/render/GlyphField.h"

namespace engine {
namespace {

struct Case {
    const char* font;
    float pixels;
    int padding;
    std::uint8_t onEdge;
    float distanceScale;
};

std::vector<unsigned char> ReadFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GlyphField, MatchesStbByteForByte) {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    // The game's bake first; then a thin and a slanted face, a small size with a wide reach, and
    // an edge value off the middle, whose clamps fall at different distances.
    const Case cases[] = {{"DejaVuSans-Bold.ttf", 48.0f, 6, 128, 128.0f / 6.0f},
                          {"DejaVuSans-ExtraLight.ttf", 48.0f, 6, 128, 128.0f / 6.0f},
                          {"DejaVuSerif-BoldItalic.ttf", 30.0f, 10, 180, 12.0f},
                          {"DejaVuSans.ttf", 17.0f, 3, 60, 40.0f}};
    int compared = 0;
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = ReadFont(dir + c.font);
        if (bytes.empty()) continue;
        stbtt_fontinfo font;
        ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
            << c.font;
        const float scale = stbtt_ScaleForMappingEmToPixels(&font, c.pixels);
        std::vector<std::uint32_t> codepoints;
        for (std::uint32_t cp = 32; cp < 256; ++cp) codepoints.push_back(cp);
        for (std::uint32_t cp : {0x2026u, 0x20ACu, 0x2190u, 0x2605u, 0x2665u, 0x2713u, 0x25B6u, 0xFFFDu})
            codepoints.push_back(cp);
        for (std::uint32_t cp : codepoints) {
            const int glyph = stbtt_FindGlyphIndex(&font, int(cp));
            if (glyph == 0) continue;
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* expected = stbtt_GetGlyphSDF(&font, scale, glyph, c.padding, c.onEdge,
                                                        c.distanceScale, &w, &h, &xoff, &yoff);
            const GlyphField field = BakeGlyphField(font, scale, glyph, c.padding, c.onEdge, c.distanceScale);
            if (!expected) {
                EXPECT_EQ(field.width * field.height, 0) << c.font << " U+" << std::hex << cp;
                continue;
            }
            ASSERT_EQ(field.width, w) << c.font << " U+" << std::hex << cp;
            ASSERT_EQ(field.height, h) << c.font << " U+" << std::hex << cp;
            EXPECT_EQ(field.xoff, xoff);
            EXPECT_EQ(field.yoff, yoff);
            int differing = 0;
            for (int i = 0; i < w * h; ++i) differing += field.pixels[std::size_t(i)] != expected[i];
            EXPECT_EQ(differing, 0) << c.font << " U+" << std::hex << cp << ": " << std::dec << differing
                                    << " of " << w * h << " bytes differ";
            stbtt_FreeSDF(expected, nullptr);
            ++compared;
        }
    }
    if (compared == 0) GTEST_SKIP() << "no DejaVu fonts installed (fonts-dejavu-core)";
}

}  // namespace
}  // namespace engine
