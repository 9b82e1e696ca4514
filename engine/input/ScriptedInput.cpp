/*
 * Turns script text into a queue of timed input events and hands them to Input as the clock
 * reaches them. LoadFile passes a file's text to LoadText, which has ParseLine turn each line into
 * at most one event and then checks what needs context: time order and distance from the window.
 * Loaded events and those from Add share one vector, where m_next parts the fed events from the
 * waiting ones. A failed load empties that vector too, so an earlier script does not survive it.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/BoundedFile.h"
#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// The tokens are views into `line`, so they are valid only as long as the text behind it.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        // Trailing blanks leave i equal to start; without this test they would add an empty token
        // and upset the argument counts.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token must be consumed, so "1.5x" fails although a number starts it. The finite check
// keeps infinities and NaN out of the time comparisons and positions.
template <typename T>
bool ParseNumber(std::string_view token, T& out) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    const auto result = engine::from_chars(first, last, out);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(out);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be; hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Seconds(double v) {
    char buffer[32];
    const auto result = engine::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// A piece of the script as a message shows it: a script may hold any byte, and none of them may
// reach the terminal raw (an escape sequence would set its title or colours; a NUL cuts a line).
std::string Quoted(std::string_view s) {
    return "'" + PrintableText(s, kQuotedValueMaxBytes) + "'";
}

std::string Pixels(float v) {
    char buffer[32];
    const auto result = engine::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Within the window, or outside it by no more than its own size (a drag may leave it): anything
// further is no finger's position.
bool NearTheWindow(const InputEvent& e, int width, int height) {
    if (!e.hasPosition) return true;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // For a window 720 wide, x may run from -720 to 1440.
    return e.x >= -w && e.x <= 2 * w && e.y >= -h && e.y <= 2 * h;
}

}  // namespace

std::string ScriptedInput::LoadResult::Message() const {
    if (ok) return {};
    const std::string shownFile = PrintableText(file, 200);
    if (line > 0) return shownFile + ":" + std::to_string(line) + ": " + problem;
    return shownFile + ": " + problem;
}

bool ScriptedInput::ParseLine(std::string_view line, InputEvent& event, bool& hasEvent,
                              std::string& problem) {
    hasEvent = false;
    // The cut comes before splitting, so a '#' ends the line even inside a word: "key A#jump"
    // reads as "key A".
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) return true;

    // Filled locally and copied out only at the end, so a malformed line leaves the caller's
    // `event` untouched.
    InputEvent e;
    if (!ParseNumber(t[0], e.time) || e.time < 0.0) {
        problem = "the time " + Quoted(t[0]) + " is not a number of seconds (0 or more)";
        return false;
    }
    if (t.size() < 2) {
        problem = "a time with no event after it";
        return false;
    }
    const std::string verb = Lower(t[1]);
    const std::size_t args = t.size() - 2;

    // Reads tokens `at` and `at + 1` without a bounds check; callers must have checked `args`
    // first.
    auto readPosition = [&](std::size_t at) {
        if (!ParseNumber(t[at], e.x) || !ParseNumber(t[at + 1], e.y)) {
            problem = "the position " + Quoted(t[at]) + " " + Quoted(t[at + 1]) + " is not two numbers";
            return false;
        }
        e.hasPosition = true;
        return true;
    };

    if (verb == "down" || verb == "move") {
        e.type = verb == "down" ? InputEventType::PointerDown : InputEventType::PointerMove;
        if (args != 2) {
            problem = "'" + verb + "' takes a position: x y in window pixels";
            return false;
        }
        if (!readPosition(2)) return false;
    } else if (verb == "up") {
        e.type = InputEventType::PointerUp;
        if (args != 0 && args != 2) {
            problem = "'up' takes no position or x y in window pixels";
            return false;
        }
        if (args == 2 && !readPosition(2)) return false;
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
        e.type = verb == "key"       ? InputEventType::KeyPress
                 : verb == "keydown" ? InputEventType::KeyDown
                                     : InputEventType::KeyUp;
        if (args != 1) {
            problem = "'" + verb + "' takes one key name, such as A, 1, Space or F3";
            return false;
        }
        const std::optional<KeyCode> key = ParseKeyCode(t[2]);
        // "None" is a name ParseKeyCode knows, so it has to be turned down separately from unknown
        // names.
        if (!key || *key == KeyCode::None) {
            problem = "unknown key " + Quoted(t[2]);
            return false;
        }
        e.key = *key;
    } else if (verb == "quit") {
        e.type = InputEventType::Quit;
        if (args != 0) {
            problem = "'quit' takes nothing after it";
            return false;
        }
    } else {
        problem = "unknown event " + Quoted(t[1]) + " (expected down, move, up, key, keydown, keyup or quit)";
        return false;
    }
    event = e;
    hasEvent = true;
    return true;
}

ScriptedInput::LoadResult ScriptedInput::LoadText(std::string_view text, const std::string& sourceName) {
    std::vector<InputEvent> events;
    LoadResult result;
    result.file = sourceName;
    int lineNumber = 0;
    std::size_t start = 0;
    // `<=` lets empty text count as one blank line, as does the empty rest after a final newline.
    // The loop still ends: the last pass sets `end` to text.size(), so `start` becomes one more
    // than that.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        InputEvent event;
        bool hasEvent = false;
        std::string problem;
        if (!ParseLine(line, event, hasEvent, problem)) {
            // Compares with the last event kept, skipping blank and comment lines between. Equal
            // times pass and keep their script order.
            result.ok = false;
        } else if (hasEvent && !events.empty() && event.time < events.back().time) {
            result.ok = false;
            problem = "the time " + Seconds(event.time) + " is earlier than the line before it (" +
                      Seconds(events.back().time) + ")";
        } else if (hasEvent && !NearTheWindow(event, Screen::Width(), Screen::Height())) {
            result.ok = false;
            problem = "the position " + Pixels(event.x) + " " + Pixels(event.y) + " lies outside the " +
                      std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) +
                      " window by more than its size";
        }
        if (!result.ok) {
            // Line and problem must be set before logging, since Message() builds its text from
            // them.
            result.line = lineNumber;
            result.problem = problem;
            Log::Error("input script: {}", result.Message());
            Clear();
            return result;
        }
        if (hasEvent) events.push_back(event);
        start = end + 1;
    }
    // Replaces the queue only once every line has passed, and rewinds so that feeding starts at
    // the new script's first event.
    m_events = std::move(events);
    m_next = 0;
    return result;
}

ScriptedInput::LoadResult ScriptedInput::LoadFile(const std::filesystem::path& path) {
    BoundedFileRead read = ReadBoundedFile(path, kMaxFileBytes);
    // `line` stays 0 here, which makes Message() leave out the line number.
    if (!read.text) {
        LoadResult result;
        result.ok = false;
        result.file = path.string();
        result.problem = read.problem;
        Log::Error("input script: {}", result.Message());
        Clear();
        return result;
    }
    return LoadText(*read.text, path.string());
}

void ScriptedInput::Add(const InputEvent& event) {
    // Down and move events have their coordinates checked even if hasPosition is unset; an up
    // event only when it is set. Unlike LoadText, Add checks neither the window distance nor for a
    // negative time.
    const bool positioned = event.hasPosition || event.type == InputEventType::PointerDown ||
                            event.type == InputEventType::PointerMove;
    const bool keyed = event.type == InputEventType::KeyDown || event.type == InputEventType::KeyUp ||
                       event.type == InputEventType::KeyPress;
    if (!std::isfinite(event.time) || (positioned && (!std::isfinite(event.x) || !std::isfinite(event.y))) ||
        (keyed && event.key == KeyCode::None)) {
        Log::Warning("input script: refused to add '{}': bad time, position or key", event.ToScriptLine());
        return;
    }
    // Searching only the waiting part keeps m_next correct, as nothing is inserted among fed
    // events. With times 1 and 2 fed and 5 waiting, an event at 1.5 lands just before 5 and goes
    // out on the next Feed. upper_bound places it after waiting events of equal time.
    const auto from = m_events.begin() + static_cast<std::ptrdiff_t>(m_next);
    const auto at = std::upper_bound(from, m_events.end(), event.time,
                                     [](double time, const InputEvent& e) { return time < e.time; });
    m_events.insert(at, event);
}

// Relies on the waiting events being sorted: it stops at the first one not yet due. A long frame
// queues several at once, so a step from 1.0 to 3.0 sends those at 1.5 and 2.5 in the same call.
// With the tolerance, an event at 2.0 is due at 1.9999995.
void ScriptedInput::Feed(double unscaledNow) {
    while (m_next < m_events.size() && m_events[m_next].time <= unscaledNow + kTimeTolerance) {
        Input::Queue(m_events[m_next]);
        ++m_next;
    }
}

// Both must be reset together: an m_next left past the end would give Add an invalid iterator to
// search from.
void ScriptedInput::Clear() {
    m_events.clear();
    m_next = 0;
}

}  // namespace engine
