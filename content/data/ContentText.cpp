#include "content/data/ContentText.h"

#include <vector>

#include "content/data/ContentLoader.h"
#include "engine/core/PrintableText.h"

namespace content {

namespace {

using nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

/// Builds the document as nlohmann's own parser does, keeping the JSON pointer of the value it
/// is at, so that an error can say where it happened.
class PointerTrackingSax {
public:
    explicit PointerTrackingSax(json& out) : m_dom(out, false) {}

    bool null() { return Value() && m_dom.null() && Done(); }
    bool boolean(bool v) { return Value() && m_dom.boolean(v) && Done(); }
    bool number_integer(json::number_integer_t v) { return Value() && m_dom.number_integer(v) && Done(); }
    bool number_unsigned(json::number_unsigned_t v) { return Value() && m_dom.number_unsigned(v) && Done(); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return Value() && m_dom.number_float(v, s) && Done();
    }
    bool string(json::string_t& v) { return Value() && m_dom.string(v) && Done(); }
    bool binary(json::binary_t& v) { return Value() && m_dom.binary(v) && Done(); }
    bool start_object(std::size_t n) {
        Value();
        m_frames.push_back({true, {}, false, 0});
        return m_dom.start_object(n);
    }
    bool key(json::string_t& k) {
        m_frames.back().key = k;
        m_frames.back().hasKey = true;
        return m_dom.key(k);
    }
    bool end_object() {
        m_frames.pop_back();
        return m_dom.end_object() && Done();
    }
    bool start_array(std::size_t n) {
        Value();
        m_frames.push_back({false, {}, false, 0});
        return m_dom.start_array(n);
    }
    bool end_array() {
        m_frames.pop_back();
        return m_dom.end_array() && Done();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        m_errorId = e.id;
        m_reason = e.what();
        m_position = position;
        // In a list the fault is in the element after the last one read.
        if (!m_frames.empty() && !m_frames.back().isObject) ++m_frames.back().index;
        return false;
    }

    std::string Pointer() const {
        std::string out;
        for (const Frame& f : m_frames) {
            if (f.isObject) {
                if (!f.hasKey) continue;
                out += '/';
                // A member name is the file's own text: shown short, like any quoted value.
                for (char c : engine::PrintableText(f.key, engine::kQuotedValueMaxBytes)) {
                    if (c == '~')
                        out += "~0";
                    else if (c == '/')
                        out += "~1";
                    else
                        out += c;
                }
            } else if (f.index > 0) {
                out += '/' + std::to_string(f.index - 1);
            }
        }
        return out;
    }
    int ErrorId() const { return m_errorId; }
    std::size_t Position() const { return m_position; }
    const std::string& Reason() const { return m_reason; }

private:
    struct Frame {
        bool isObject;
        std::string key;
        bool hasKey;
        std::size_t index;  // lists: 1 + the index of the element being read, 0 before the first
    };

    bool Value() {
        if (!m_frames.empty() && !m_frames.back().isObject) ++m_frames.back().index;
        return true;
    }
    /// A member's value is complete: until the next key the place is the object itself.
    bool Done() {
        if (!m_frames.empty() && m_frames.back().isObject) m_frames.back().hasKey = false;
        return true;
    }

    DomBuilder m_dom;
    std::vector<Frame> m_frames;
    int m_errorId = 0;
    std::string m_reason;
    std::size_t m_position = 0;
};

/// Where the reading stopped, counted as an editor counts (lines and columns from 1).
std::string Where(std::string_view text, std::size_t stoppedAt) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < stoppedAt && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// nlohmann's reason in our words. Its own message quotes the bytes it last read, which may be
/// anything, so only the kind of fault is taken from it.
std::string Describe(const PointerTrackingSax& sax) {
    const std::string& why = sax.Reason();
    auto has = [&](const char* words) { return why.find(words) != std::string::npos; };
    if (sax.ErrorId() == 406) return "holds a number too large to store";
    if (has("ill-formed UTF-8") || has("invalid string: missing or wrong low surrogate") || has("surrogate"))
        return "holds text that is not UTF-8";
    if (has("control character")) return "holds a string with a raw control character (write it escaped)";
    // The parser ends its message with what it expected; only at the top level is that the end.
    if (why.ends_with("; expected end of input")) return "is not valid JSON: something follows the document";
    if (has("unexpected end of input")) return "is not valid JSON: the file ends early";
    if (has("number")) return "is not valid JSON: a malformed number";
    return "is not valid JSON";
}

}  // namespace

std::optional<json> ContentText::Parse(std::string_view text, ContentProblem& problem) {
    json document;
    PointerTrackingSax sax(document);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, true);
    } catch (const std::exception&) {
        // Faults of the text come back through parse_error; this is running out of memory.
        problem = {"", "cannot be read: not enough memory to hold it"};
        return std::nullopt;
    }
    if (ok) {
        // The parser takes a NUL byte for the end of the text, so a document followed by a NUL
        // and anything at all would pass. A NUL inside the document breaks the parse, so one
        // found now lies after it.
        const std::size_t nul = text.find('\0');
        if (nul == std::string_view::npos) return document;
        problem = {"", "has bytes after its JSON document (a NUL byte at " + Where(text, nul) + ")"};
        return std::nullopt;
    }
    problem = {sax.Pointer(), Describe(sax) + " (" + Where(text, sax.Position()) + ")"};
    return std::nullopt;
}

}  // namespace content
