#pragma once
// The rich-text subset of labels: <color=#RRGGBB> (or #RRGGBBAA), <size=N> and <b>, each closed by
// its </...>, nesting freely. Anything else between angle brackets stays text. Tolerant by design:
// a tag left open runs to the end, a closing tag closes the latest open tag of its kind even across
// others, and a closing tag with nothing to close stays text. Problems are reported, not fatal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class RichText {
public:
    /// A stretch of text and the style overrides in force over it (none: the label's own).
    struct Span {
        std::string text;
        std::optional<Color> color;
        std::optional<int> size;
        bool bold = false;

        bool operator==(const Span& o) const = default;
    };

    /// Splits `text` into spans, merging neighbours of the same style and dropping empty ones.
    /// Each problem found (a bad colour or size, a stray or unclosed tag) appends one line to
    /// `problems` when given.
    static std::vector<Span> Parse(std::string_view text, std::vector<std::string>* problems = nullptr);

    /// Largest size a <size> tag accepts.
    static constexpr int kMaxSize = 1000;
};

}  // namespace engine
