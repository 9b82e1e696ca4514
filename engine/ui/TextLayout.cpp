#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Text.h"
#include "engine/ui/TextFont.h"
#include "engine/ui/TextRun.h"

namespace engine {
namespace {

// A word, a run of spaces or a line break of one run, with its style's width.
struct Piece {
    std::size_t run;
    std::size_t begin, end;  // byte range in the run's text
    float width;             // pixels, kerning inside the piece included
    bool space;              // a run of spaces (may be dropped at a wrap)
    bool lineBreak;
};

struct Line {
    std::size_t first, last;  // pieces [first, last)
    float width = 0;
    float ascent = 0, descent = 0, height = 0;
};

float PixelsOf(const TextRun& run, float pixelsPerUnit) {
    return float(run.fontSize) * pixelsPerUnit;
}

std::vector<Piece> BreakIntoPieces(const TextFont& font, const std::vector<TextRun>& runs,
                                   float pixelsPerUnit) {
    std::vector<Piece> pieces;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        const float px = PixelsOf(runs[r], pixelsPerUnit);
        std::size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                pieces.push_back({r, i, i + 1, 0.0f, false, true});
                ++i;
                continue;
            }
            const bool space = s[i] == ' ';
            std::size_t j = i;
            while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == space) ++j;
            pieces.push_back(
                {r, i, j, font.MeasureLine(std::string_view(s).substr(i, j - i), px), space, false});
            i = j;
        }
    }
    return pieces;
}

// Lines of pieces: a break ends one, and a word that would cross the right edge starts the next
// (a lone word too long overflows). Spaces at a wrap belong to neither line.
std::vector<Line> FillLines(const std::vector<Piece>& pieces, float width) {
    std::vector<Line> lines;
    Line current{0, 0};
    bool wrapped = false;  // the current line began at a wrap, not at a line break
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Piece& piece = pieces[p];
        if (piece.lineBreak) {
            current.last = p;
            lines.push_back(current);
            current = Line{p + 1, p + 1};
            wrapped = false;
            continue;
        }
        if (!piece.space && current.width > 0.0f && current.width + piece.width > width + 0.5f) {
            current.last = p;
            // Trailing spaces do not count towards the width of a wrapped line.
            while (current.last > current.first && pieces[current.last - 1].space) {
                current.width -= pieces[current.last - 1].width;
                --current.last;
            }
            lines.push_back(current);
            current = Line{p, p};
            wrapped = true;
        }
        if (piece.space && wrapped && current.first == p) {
            current.first = current.last = p + 1;  // spaces that start a wrapped line are dropped
            continue;
        }
        current.width += piece.width;
        current.last = p + 1;
    }
    lines.push_back(current);
    return lines;
}

// Each line's ascent, descent and height from its largest run; returns the block's height.
float MeasureLines(const TextFont& font, const Text& text, const std::vector<TextRun>& runs,
                   const std::vector<Piece>& pieces, float pixelsPerUnit, std::vector<Line>& ioLines) {
    const float scaleOf = 1.0f / font.BakePixels();
    float blockHeight = 0.0f;
    for (Line& line : ioLines) {
        float maxPx = 0.0f;
        for (std::size_t p = line.first; p < line.last; ++p)
            maxPx = std::max(maxPx, PixelsOf(runs[pieces[p].run], pixelsPerUnit));
        if (maxPx <= 0.0f) {
            // An empty line keeps the height of the run it sits in (or the label's size).
            const std::size_t run = line.first < pieces.size() ? pieces[line.first].run : 0;
            maxPx = float(runs.empty() ? text.FontSize() : runs[std::min(run, runs.size() - 1)].fontSize) *
                    pixelsPerUnit;
        }
        line.ascent = font.Ascent() * maxPx * scaleOf;
        line.descent = font.Descent() * maxPx * scaleOf;
        line.height = font.LineHeight() * maxPx * scaleOf;
        blockHeight += line.height;
    }
    return blockHeight;
}

// The glyphs of the lines, top line first, the block placed in the rect by the label's alignment.
void PlaceGlyphs(const TextFont& font, const Text& text, const std::vector<TextRun>& runs,
                 const std::vector<Piece>& pieces, const std::vector<Line>& lines, float blockHeight,
                 float width, float height, float pixelsPerUnit, std::vector<GlyphQuad>& out) {
    const float scaleOf = 1.0f / font.BakePixels();
    const Vector2 align = text.AlignmentFraction();
    float top = align.y * (height - blockHeight) + blockHeight;
    TextFont::Glyph g;
    for (const Line& line : lines) {
        const float baseline = top - line.ascent - (line.height - (line.ascent - line.descent)) * 0.5f;
        float pen = align.x * (width - line.width);
        std::uint32_t previous = 0;
        std::size_t previousRun = SIZE_MAX;
        for (std::size_t p = line.first; p < line.last; ++p) {
            const Piece& piece = pieces[p];
            const TextRun& run = runs[piece.run];
            const float s = PixelsOf(run, pixelsPerUnit) * scaleOf;
            const std::string_view str(run.text);
            for (std::size_t i = piece.begin; i < piece.end;) {
                const std::uint32_t cp = font.NextCodepoint(str.substr(0, piece.end), i);
                if (!font.FindGlyph(cp, g)) continue;
                // Kerning applies inside a run of one size; across a size change it would be wrong.
                if (previous && previousRun == piece.run) pen += font.Kerning(previous, cp) * s;
                if (g.visible) {
                    out.push_back({pen + g.x0 * s, baseline + g.y0 * s, pen + g.x1 * s, baseline + g.y1 * s,
                                   g.uvMin, g.uvMax, run.color, run.bold});
                }
                pen += g.advance * s;
                previous = cp;
                previousRun = piece.run;
            }
        }
        top -= line.height;
    }
}

}  // namespace

void LayOutText(const TextFont& font, const Text& text, float width, float height, float pixelsPerUnit,
                std::vector<GlyphQuad>& out) {
    out.clear();
    if (!font.Loaded()) return;
    const std::vector<TextRun> runs = text.Runs();
    const std::vector<Piece> pieces = BreakIntoPieces(font, runs, pixelsPerUnit);
    std::vector<Line> lines = FillLines(pieces, width);
    const float blockHeight = MeasureLines(font, text, runs, pieces, pixelsPerUnit, lines);
    PlaceGlyphs(font, text, runs, pieces, lines, blockHeight, width, height, pixelsPerUnit, out);
}

}  // namespace engine
