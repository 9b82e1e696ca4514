// The baked font's metrics, as the text layout reads them: pure CPU, no context needed.

#include <gtest/gtest.h>

#include "engine/render/FontAtlas.h"

namespace engine {
namespace {

TEST(FontAtlasMetrics, MeasuresScaleWithSizeAndKerningApplies) {
    FontAtlas font;
    if (!font.Load(FontAtlas::kDefaultFontPath))
        GTEST_SKIP() << "DejaVu Sans Bold is not installed (fonts-dejavu-core)";
    const float w48 = font.MeasureLine("Level 12", 48.0f);
    EXPECT_GT(w48, 100.0f);
    EXPECT_NEAR(font.MeasureLine("Level 12", 96.0f), 2.0f * w48, 0.01f);
    // "AV" kerns tighter than its letters' advances add up to.
    EXPECT_LT(font.MeasureLine("AV", 48.0f), font.MeasureLine("A", 48.0f) + font.MeasureLine("V", 48.0f));
    // A code point the font has no glyph for draws as '?', and broken UTF-8 as U+FFFD.
    EXPECT_EQ(font.Find(0x4E2D), font.Find('?'));
    std::size_t i = 0;
    EXPECT_EQ(FontAtlas::NextCodepoint("\xC3\xA9", i), 0xE9u);  // é
    EXPECT_EQ(i, 2u);
    i = 0;
    EXPECT_EQ(FontAtlas::NextCodepoint("\xE2\x82", i), 0xFFFDu);  // cut short
    EXPECT_EQ(i, 2u);
    i = 0;
    EXPECT_EQ(FontAtlas::NextCodepoint("\xFF"
                                       "a",
                                       i),
              0xFFFDu);
    EXPECT_EQ(i, 1u);
}

}  // namespace
}  // namespace engine
