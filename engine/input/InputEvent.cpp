/*
 * Writes an event as one line of text that ScriptedInput::ParseLine can read back. ToScriptLine
 * joins the time, the verb from VerbName and the arguments the type takes. Positions keep their
 * exact value, while times are cut to microseconds.
 */
#include "engine/input/InputEvent.h"

#include <cmath>
#include <cstdio>

#include "engine/core/CharConv.h"

namespace engine {
namespace {

std::string FormatFloat(float v) {
    char buffer[32];
    const auto result = engine::to_chars(buffer, buffer + sizeof buffer, v);  // shortest exact form
    return std::string(buffer, result.ptr);
}

std::string FormatTime(double seconds) {
    // The test is negated so that NaN becomes 0 as well.
    if (!(seconds > 0.0)) seconds = 0.0;
    // Whole microseconds, rounded down; the nudge keeps values such as 1.6 (stored a hair below)
    // from losing a microsecond to binary representation.
    const long long micros = static_cast<long long>(std::floor(seconds * 1e6 + 1e-3));
    char buffer[48];
    // The zero padding matters: 1050000 microseconds must give 1.050000, not 1.50000.
    std::snprintf(buffer, sizeof buffer, "%lld.%06lld", micros / 1000000, micros % 1000000);
    // Trailing zeros go until two decimals are left: 1.600000 becomes 1.60 and 2.345000 becomes
    // 2.345.
    std::string text(buffer);
    while (text.size() > 3 && text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
    return text;
}

}  // namespace

const char* InputEvent::VerbName(InputEventType type) {
    switch (type) {
        case InputEventType::PointerDown:
            return "down";
        case InputEventType::PointerMove:
            return "move";
        case InputEventType::PointerUp:
            return "up";
        case InputEventType::KeyDown:
            return "keydown";
        case InputEventType::KeyUp:
            return "keyup";
        case InputEventType::KeyPress:
            return "key";
        case InputEventType::Quit:
            return "quit";
    }
    return "quit";
}

std::string InputEvent::ToScriptLine() const {
    std::string line = FormatTime(time);
    line += ' ';
    line += VerbName(type);
    switch (type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp:
            // A release without a position is written as a bare "up", so a replay leaves the
            // pointer where it was. Down and move always get coordinates, since the parser refuses
            // them without.
            if (hasPosition || type != InputEventType::PointerUp) {
                line += ' ' + FormatFloat(x) + ' ' + FormatFloat(y);
            }
            break;
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::KeyPress:
            line += ' ';
            line += KeyCodeName(key);
            break;
        case InputEventType::Quit:
            break;
    }
    return line;
}

}  // namespace engine
