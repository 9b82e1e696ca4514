/*
 * Checks how tagged label text is cut into styled spans, first with the parser alone and then
 * through a label. The table cases hand strings to RichText::Parse and compare both the spans and
 * the number of problems reported. The label cases build a Text on a canvas and read its runs,
 * where whatever a span leaves unset is filled in from the label, and also look at what gets
 * logged.
 */
#include "engine/ui/RichText.h"

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace engine::uitest {
namespace {

using Span = RichText::Span;

// A nullopt colour or size means no tag set it, which Parse must keep apart from an explicit
// value.
Span Plain(std::string text) {
    return {std::move(text), std::nullopt, std::nullopt, false};
}
Span Bold(std::string text) {
    return {std::move(text), std::nullopt, std::nullopt, true};
}
Span Coloured(std::string text, const char* hex, bool bold = false) {
    return {std::move(text), Color::FromHex(hex), std::nullopt, bold};
}
Span Sized(std::string text, int size) {
    return {std::move(text), std::nullopt, size, false};
}

// A case with odd text and 0 problems therefore also asserts that the parser stays silent.
struct ParseCase {
    const char* text;
    std::vector<Span> spans;
    int problems;
};

// In the crossed case </b> ends bold while the colour stays open, so x is bold and blue and y only
// blue. A refused opening tag leaves its closing tag unmatched too, so <color=red>x</color> counts
// 2 problems, while <size=12px>x has no closing tag and counts 1.
const ParseCase kCases[] = {
    {"Level 12", {Plain("Level 12")}, 0},
    {"a<b>b</b>c", {Plain("a"), Bold("b"), Plain("c")}, 0},
    {"<B>caps</B>", {Bold("caps")}, 0},
    {"<color=#E0413A>+30</color> coins", {Coloured("+30", "#E0413A"), Plain(" coins")}, 0},
    {"<color=\"#FFFFFF80\">half</color>", {Coloured("half", "#FFFFFF80")}, 0},
    {"<size=96>+</size>", {Sized("+", 96)}, 0},
    {"<b><color=#00FF00>g</color>b</b>", {Coloured("g", "#00FF00", true), Bold("b")}, 0},
    {"<b></b>", {}, 0},
    {"<b>x</b><b>y</b>", {Bold("xy")}, 0},  // same style merges
    // Not ours: left as text, no complaint.
    {"<i>x</i>", {Plain("<i>x</i>")}, 0},
    {"a < b > c", {Plain("a < b > c")}, 0},
    {"1 < 2", {Plain("1 < 2")}, 0},
    {"<<b>x</b>", {Plain("<"), Bold("x")}, 0},
    // Tolerated.
    {"x</b>", {Plain("x</b>")}, 1},
    {"<b>open", {Bold("open")}, 1},
    {"<b><color=#0000FF>x</b>y</color>", {Coloured("x", "#0000FF", true), Coloured("y", "#0000FF")}, 0},
    {"<color=red>x</color>", {Plain("<color=red>x</color>")}, 2},
    {"<size=0>x</size>", {Plain("<size=0>x</size>")}, 2},
    {"<size=12px>x", {Plain("<size=12px>x")}, 1},
};

TEST(RichTextParse, TagsBecomeSpansAndEverythingElseStaysText) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so counts do not carry over.
        std::vector<std::string> problems;
        EXPECT_EQ(RichText::Parse(c.text, &problems), c.spans);
        EXPECT_EQ(int(problems.size()), c.problems);
    }
}

class TextTest : public UiTest {};

// The space between the two tagged words is a run of its own, because its style differs from both
// neighbours.
TEST_F(TextTest, RunsResolveTagsAgainstTheLabelsOwnStyle) {
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    Text& label =
        UiFactory::CreateText(canvas.transform(), "Coins", RectLayout::Centered({400, 100}),
                              "<color=#E0413A>+30</color> <size=30>coins</size>", 60, Color(1, 1, 1, 0.5f));
    label.SetBold(true);
    const std::vector<TextRun> runs = label.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "+30");
    EXPECT_EQ(runs[0].color, Color::FromHex("#E0413A").WithAlpha(0.5f));  // faded with the label
    EXPECT_EQ(runs[0].fontSize, 60);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[1].color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(runs[2].fontSize, 30);
    EXPECT_EQ(label.PlainText(), "+30 coins");
    EXPECT_FALSE(label.RaycastTarget());  // labels never eat taps unless asked

    label.SetRichText(false);
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_EQ(label.Runs()[0].text, "<color=#E0413A>+30</color> <size=30>coins</size>");

    // The fractions run from 0 at the left and bottom to 1 at the right and top.
    label.SetAlignment(Text::Alignment::UpperRight);
    EXPECT_EQ(label.AlignmentFraction(), Vector2(1, 1));
    label.SetAlignment(Text::Alignment::LowerCenter);
    EXPECT_EQ(label.AlignmentFraction(), Vector2(0.5f, 0));
}

TEST_F(TextTest, BadTagsAndSizesAreLoggedOnceWhenSet) {
    LogCapture log;
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    Text& label =
        UiFactory::CreateText(canvas.transform(), "Level", RectLayout::Centered({400, 100}), "Level", 48);
    // Runs is read twice afterwards, and the count of 1 shows that reading does not repeat the
    // message.
    label.SetText("<b>Level 3");
    (void)label.Runs();
    (void)label.Runs();
    EXPECT_EQ(log.Count("Text 'Level': rich text"), 1);
    EXPECT_TRUE(log.Contains("never closed"));
    // A refused size leaves the earlier 48 in place.
    label.SetFontSize(0);
    EXPECT_EQ(label.FontSize(), 48);
    EXPECT_TRUE(log.Contains("font size 0 refused"));
}

}  // namespace
}  // namespace engine::uitest
