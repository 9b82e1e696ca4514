/*
 * Turns label markup into styled spans in one left-to-right scan. Parse gathers literal characters
 * in a pending buffer and keeps a stack of the tags still open, while ReadTag classifies the
 * inside of each bracket pair and hands values to the colour and size parsers. Before a tag
 * changes the stack, the pending text is flushed under the stack as it stood, so each span carries
 * the style of the tags around it. A tag that can't be used goes back into the buffer as text.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>

namespace engine {
namespace {

enum class TagKind { Bold, Color, Size };

struct OpenTag {
    TagKind kind;
    Color color;
    int size = 0;
};

const char* TagName(TagKind kind) {
    switch (kind) {
        case TagKind::Bold:
            return "b";
        case TagKind::Color:
            return "color";
        case TagKind::Size:
            return "size";
    }
    return "?";
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which non-ASCII bytes become where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Built by appending: GCC 12 at -O3 misreads `"literal" + std::string` as an overlapping copy.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// Strips one matching pair of quotes, so '20' gives 20. A lone or mismatched quote stays and makes
// the value parser refuse the value. The size check stops a single quote character from counting
// as both ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one channel per pair of hex digits after the '#'. "#FF8000" has 7 characters, so i runs 0
// to 2 and gives 1, 128/255 (about 0.5) and 0, with alpha left at its initial 1; the 9-character
// form runs once more and sets alpha.
std::optional<Color> ParseHexColor(std::string_view v) {
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        const int hi = HexDigit(v[1 + i * 2]);
        const int lo = HexDigit(v[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::optional<int> ParseSize(std::string_view v) {
    int size = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), size);
    // from_chars stops at the first character it can't use, so the end is compared too: "12px"
    // yields 12 but is refused. Empty and overflowing input come back as errors.
    if (error != std::errc() || end != v.data() + v.size() || size <= 0 || size > RichText::kMaxSize) {
        return std::nullopt;
    }
    return size;
}

// What a tag's inside says. `known` is false for anything that is not one of ours, which then
// stays text without complaint ("a <3 b").
struct TagRead {
    bool known = false;
    bool closing = false;
    bool valid = false;
    OpenTag tag{TagKind::Bold, Color(), 0};
};

TagRead ReadTag(std::string_view inside) {
    TagRead r;
    const std::size_t eq = inside.find('=');
    const std::string name = Lower(inside.substr(0, eq));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : Unquote(inside.substr(eq + 1));
    // Without '=' only <b> and the three closing tags are known. A bare <color> or a <b=1> stays
    // unknown, so it is kept as text with no report.
    if (eq == std::string_view::npos) {
        if (name == "b") {
            r.known = r.valid = true;
        } else if (name == "/b" || name == "/color" || name == "/size") {
            r.known = r.valid = r.closing = true;
            r.tag.kind = name == "/b" ? TagKind::Bold : name == "/color" ? TagKind::Color : TagKind::Size;
        }
        return r;
    }
    if (name == "color") {
        r.known = true;
        r.tag.kind = TagKind::Color;
        if (auto c = ParseHexColor(value)) {
            r.valid = true;
            r.tag.color = *c;
        }
    } else if (name == "size") {
        r.known = true;
        r.tag.kind = TagKind::Size;
        if (auto s = ParseSize(value)) {
            r.valid = true;
            r.tag.size = *s;
        }
    }
    return r;
}

}  // namespace

std::vector<RichText::Span> RichText::Parse(std::string_view text, std::vector<std::string>* problems) {
    std::vector<Span> spans;
    std::vector<OpenTag> open;
    std::string pending;
    auto report = [&](std::string line) {
        if (problems) problems->push_back(std::move(line));
    };
    // Turns the pending text into a span. The stack is walked from the outermost tag inwards, so
    // later colours and sizes overwrite earlier ones. A span styled like the previous one is
    // joined to it: "a<b></b>c" ends as the single span "ac".
    auto flush = [&] {
        if (pending.empty()) return;
        Span span;
        span.text = std::move(pending);
        pending.clear();
        for (const OpenTag& t : open) {
            if (t.kind == TagKind::Bold) span.bold = true;
            if (t.kind == TagKind::Color) span.color = t.color;  // the innermost wins
            if (t.kind == TagKind::Size) span.size = t.size;
        }
        if (!spans.empty() && spans.back().color == span.color && spans.back().size == span.size &&
            spans.back().bold == span.bold) {
            spans.back().text += span.text;
        } else {
            spans.push_back(std::move(span));
        }
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            // With no '>' left in the text no further tag can be completed, so the whole rest is
            // literal and the scan ends.
            pending.append(text.substr(i));
            break;
        }
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        const TagRead read = ReadTag(inside);
        bool taken = false;
        // A refused opening tag is not pushed, so its closing tag will match an outer tag of the
        // same kind if one is open, or else be reported as closing nothing.
        if (read.known && !read.valid) {
            report(Concat({"bad value in <", inside, ">, kept as text"}));
        } else if (read.known && read.closing) {
            auto match = std::find_if(open.rbegin(), open.rend(),
                                      [&](const OpenTag& t) { return t.kind == read.tag.kind; });
            if (match == open.rend()) {
                report(Concat({"</", TagName(read.tag.kind), "> closes nothing, kept as text"}));
            } else {
                flush();
                // A reverse iterator's base() lies one past its element, so next(match).base()
                // points at the matched tag itself. Erasing just that one keeps tags opened after
                // it: in "<b><size=20>x</b>y" the y is no longer bold but still has size 20.
                open.erase(std::next(match).base());
                taken = true;
            }
        } else if (read.known) {
            flush();
            open.push_back(read.tag);
            taken = true;
        }
        if (taken) {
            i = close + 1;
        } else {
            // Only the bracket is literal; what follows is scanned again, so "<<b>" still opens bold.
            pending += '<';
            ++i;
        }
    }
    // Must run while the unclosed tags are still on the stack, as the last stretch of text takes
    // its style from them.
    flush();
    for (const OpenTag& t : open)
        report(Concat({"<", TagName(t.kind), "> is never closed, it runs to the end"}));
    return spans;
}

}  // namespace engine
