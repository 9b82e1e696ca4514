// Label layout over the game's font as the renderer bakes it: pure CPU, no context needed.

#include <algorithm>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/AtlasTextFont.h"
#include "engine/render/FontAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_font = new FontAtlas();
        s_loaded = s_font->Load(FontAtlas::kDefaultFontPath);
    }
    static void TearDownTestSuite() {
        delete s_font;
        s_font = nullptr;
    }
    void SetUp() override {
        if (!s_loaded) GTEST_SKIP() << "DejaVu Sans Bold is not installed (fonts-dejavu-core)";
    }

    Text& Label(const std::string& s, int size, Text::Alignment alignment = Text::Alignment::UpperLeft) {
        Text& t = GameObject::Create("label").AddComponent<Text>();
        t.SetText(s);
        t.SetFontSize(size);
        t.SetAlignment(alignment);
        return t;
    }
    std::vector<GlyphQuad> Layout(const Text& t, float w, float h, float scale = 1.0f) {
        std::vector<GlyphQuad> out;
        LayOutText(AtlasTextFont(*s_font), t, w, h, scale, out);
        return out;
    }
    // Glyphs grouped into lines by their vertical place, top line first.
    static std::vector<std::vector<GlyphQuad>> Lines(std::vector<GlyphQuad> glyphs) {
        std::vector<std::vector<GlyphQuad>> lines;
        for (const auto& g : glyphs) {
            auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
                return std::abs(line.front().y0 - g.y0) < 20.0f && std::abs(line.front().y1 - g.y1) < 20.0f;
            });
            if (it == lines.end())
                lines.push_back({g});
            else
                it->push_back(g);
        }
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a.front().y1 > b.front().y1; });
        return lines;
    }

    Engine engine;
    static FontAtlas* s_font;
    static bool s_loaded;
};
FontAtlas* TextLayoutTest::s_font = nullptr;
bool TextLayoutTest::s_loaded = false;

TEST_F(TextLayoutTest, AlignsTheBlockInItsRect) {
    const float w = 600, h = 300;
    for (auto [alignment, fx, fy] : {std::tuple{Text::Alignment::UpperLeft, 0.0f, 1.0f},
                                     std::tuple{Text::Alignment::MiddleCenter, 0.5f, 0.5f},
                                     std::tuple{Text::Alignment::LowerRight, 1.0f, 0.0f}}) {
        Text& t = Label("+30", 60, alignment);
        const auto glyphs = Layout(t, w, h);
        ASSERT_EQ(glyphs.size(), 3u);
        const float left = glyphs.front().x0, right = glyphs.back().x1;
        const float lineWidth = s_font->MeasureLine("+30", 60.0f);
        const float slack = w - lineWidth;
        // Glyph boxes carry a little padding; their edges sit within it of the line's ends.
        EXPECT_NEAR(left, fx * slack, 10.0f) << int(alignment);
        EXPECT_NEAR(right, fx * slack + lineWidth, 10.0f) << int(alignment);
        float top = 0, bottom = h;
        for (const auto& g : glyphs) {
            top = std::max(top, g.y1);
            bottom = std::min(bottom, g.y0);
        }
        // The line's box (one line height) sits at the alignment's fraction of the free height;
        // the digits sit inside it near its middle.
        const float lineHeight = s_font->LineHeight() * 60.0f / FontAtlas::kBakePixels;
        const float boxMiddle = fy * (h - lineHeight) + lineHeight * 0.5f;
        EXPECT_NEAR((top + bottom) * 0.5f, boxMiddle, lineHeight * 0.25f) << int(alignment);
        if (fy == 1.0f) {
            EXPECT_GT(top, h - 30.0f);
        }
        if (fy == 0.0f) {
            EXPECT_LT(bottom, 30.0f);
        }
    }
}

TEST_F(TextLayoutTest, BreaksLinesAndWrapsWordsAtTheRectWidth) {
    Text& broken = Label("one\ntwo", 40);
    const auto lines = Lines(Layout(broken, 1000, 400));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[1].size(), 3u);

    // Three words, room for two on a line: the third wraps, its leading space dropped, so it
    // starts at the left edge.
    const float two = s_font->MeasureLine("alpha beta", 40.0f);
    Text& wrapped = Label("alpha beta gamma", 40);
    const auto wrappedLines = Lines(Layout(wrapped, two + 5.0f, 400));
    ASSERT_EQ(wrappedLines.size(), 2u);
    EXPECT_EQ(wrappedLines[0].size(), 9u);  // "alpha" + "beta"
    EXPECT_EQ(wrappedLines[1].size(), 5u);  // "gamma"
    EXPECT_LT(wrappedLines[1].front().x0, 8.0f);

    // One word longer than the rect stays whole (overflows) instead of breaking mid-word.
    Text& lone = Label("unbreakable", 40);
    EXPECT_EQ(Lines(Layout(lone, 50, 400)).size(), 1u);
}

TEST_F(TextLayoutTest, RichRunsKeepTheirColourSizeAndWeight) {
    Text& t = Label("<color=#FF0000>+</color><size=80>30</size>", 40);
    t.SetColor(Color(1, 1, 1, 0.5f));
    const auto glyphs = Layout(t, 800, 300, 2.0f);  // two pixels a canvas unit
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_TRUE(glyphs[0].color == Color(1, 0, 0, 0.5f));  // the tag's colour at the label's alpha
    EXPECT_TRUE(glyphs[1].color == Color(1, 1, 1, 0.5f));
    // The "30" is twice the size of the "+": its glyphs are about twice as tall as at 40.
    const float h3 = glyphs[1].y1 - glyphs[1].y0;
    Text& small = Label("3", 40);
    const auto single = Layout(small, 800, 300, 2.0f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(h3 / (single[0].y1 - single[0].y0), 2.0f, 0.25f);
    EXPECT_FALSE(glyphs[0].bold);
    t.SetBold(true);
    EXPECT_TRUE(Layout(t, 800, 300)[0].bold);
}

}  // namespace
}  // namespace engine
