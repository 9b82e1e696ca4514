#pragma once
// A label: a string in the game's one font at a size in canvas units, aligned in its rect. With
// rich text on (the default) the string may carry the RichText tags; Runs() gives what to draw.
// Measuring and wrapping are TextLayout's, over the font the renderer bakes. Unlike an Image, a
// label is no raycast target by default, so a floating "+30" never eats a tap; turn it on for a
// text-only button.

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextRun.h"

namespace engine {

class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };
    static constexpr int kDefaultFontSize = 48;

    Text() { m_raycastTarget = false; }

    const std::string& GetText() const { return m_text; }
    /// Parses the tags once here; problems in them are logged (one line) and shown as text.
    void SetText(std::string text);
    int FontSize() const { return m_fontSize; }
    /// Must be positive; others are refused with a log line.
    void SetFontSize(int size);
    bool Bold() const { return m_bold; }
    void SetBold(bool bold) { m_bold = bold; }
    Alignment GetAlignment() const { return m_alignment; }
    void SetAlignment(Alignment alignment) { m_alignment = alignment; }
    /// Where the text block sits in the rect as fractions: x 0 left, 0.5 centre, 1 right; y 0
    /// bottom, 0.5 middle, 1 top.
    Vector2 AlignmentFraction() const;
    bool RichTextEnabled() const { return m_richText; }
    /// Off: tags are plain characters.
    void SetRichText(bool enabled);

    /// The runs to draw, in order, resolved against the current colour, tint, size and weight (the
    /// colours are final). A tag's colour takes the label's alpha times its own, so fading a label
    /// fades its coloured parts too.
    std::vector<TextRun> Runs() const;
    /// The text with the tags taken out.
    std::string PlainText() const;

private:
    void Reparse();

    std::string m_text;
    std::vector<RichText::Span> m_spans;
    int m_fontSize = kDefaultFontSize;
    bool m_bold = false;
    bool m_richText = true;
    Alignment m_alignment = Alignment::MiddleCenter;
};

}  // namespace engine
