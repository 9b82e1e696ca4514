/*
 * Keeps a label's parsed spans in step with its string: changing the text or the rich-text mode
 * reparses at once, and Runs() and PlainText() read the stored spans. Colour, size and weight are
 * applied on each Runs() call, so changing them needs no reparse.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"

namespace engine {

void Text::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    Reparse();
}

void Text::SetRichText(bool enabled) {
    if (enabled == m_richText) return;
    m_richText = enabled;
    Reparse();
}

void Text::Reparse() {
    m_spans.clear();
    if (m_text.empty()) return;
    if (!m_richText) {
        m_spans.push_back({m_text, std::nullopt, std::nullopt, false});
        return;
    }
    std::vector<std::string> problems;
    m_spans = RichText::Parse(m_text, &problems);
    if (!problems.empty()) {
        std::string joined;
        for (const std::string& p : problems) joined += (joined.empty() ? "" : "; ") + p;
        Log::Warning("Text '{}': rich text \"{}\": {}", Name(), m_text, joined);
    }
}

void Text::SetFontSize(int size) {
    if (size <= 0) {
        Log::Error("Text '{}': font size {} refused; it stays {}", Name(), size, m_fontSize);
        return;
    }
    m_fontSize = size;
}

Vector2 Text::AlignmentFraction() const {
    // Relies on the enum's order, three columns per row from the top: MiddleRight is 5, so column
    // 2 gives x 1 and row 1 gives y 0.5.
    const int index = static_cast<int>(m_alignment);
    const float column = float(index % 3) * 0.5f;
    const float row = 1.0f - float(index / 3) * 0.5f;
    return {column, row};
}

std::vector<TextRun> Text::Runs() const {
    const Color base = GetColor();
    std::vector<TextRun> runs;
    runs.reserve(m_spans.size());
    for (const RichText::Span& span : m_spans) {
        TextRun run;
        run.text = span.text;
        // A tag replaces the label's RGB but multiplies its alpha: 0.5 within 0.5 gives 0.25,
        // before the tint.
        run.color = (span.color ? span.color->WithAlpha(span.color->a * base.a) : base) * Tint();
        run.fontSize = span.size.value_or(m_fontSize);
        run.bold = m_bold || span.bold;
        runs.push_back(std::move(run));
    }
    return runs;
}

std::string Text::PlainText() const {
    std::string out;
    for (const RichText::Span& span : m_spans) out += span.text;
    return out;
}

}  // namespace engine
