#include "engine/core/PrintableText.h"

#include <cstdio>

namespace engine {

namespace {

/// The length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t length = c < 0x80           ? 1
                               : (c >> 5) == 0x6  ? 2
                               : (c >> 4) == 0xE  ? 3
                               : (c >> 3) == 0x1E ? 4
                                                  : 0;
    if (length == 0 || i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string PrintableText(std::string_view s, std::size_t maxBytes) {
    const bool cut = maxBytes > 0 && s.size() > maxBytes;
    const std::size_t end = cut ? maxBytes : s.size();
    std::string out;
    out.reserve(end + (cut ? 3 : 0));
    for (std::size_t i = 0; i < end;) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = SequenceLength(s, i);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            ++i;
            continue;
        }
        if (i + length > end) break;  // a character the cut would split is left out whole
        out.append(s.substr(i, length));
        i += length;
    }
    if (cut) out += "...";
    return out;
}

}  // namespace engine
