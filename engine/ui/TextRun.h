#pragma once
// A stretch of a label in one style, resolved against the label's own colour, size and weight:
// what the renderer measures and draws, in order.

#include <string>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
    std::string text;  ///< may hold line breaks
    Color color;
    int fontSize = 0;  ///< canvas units
    bool bold = false;

    bool operator==(const TextRun& o) const = default;
};

}  // namespace engine
