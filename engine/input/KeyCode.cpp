/*
 * Converts between KeyCode values and their names. KeyCodeName indexes a table by the enum value;
 * ParseKeyCode tries a single digit first, then searches the same table ignoring case, then the
 * aliases.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// The order must match the enum, since a key's value is its index. The array size rejects a
// surplus name, but a missing one leaves a null pointer at the end, which ParseKeyCode would turn
// into a string_view.
constexpr std::array<const char*, kKeyCodeCount> kNames = {
    "None",       "A",      "B",      "C",      "D",         "E",      "F",       "G",         "H",
    "I",          "J",      "K",      "L",      "M",         "N",      "O",       "P",         "Q",
    "R",          "S",      "T",      "U",      "V",         "W",      "X",       "Y",         "Z",
    "Alpha0",     "Alpha1", "Alpha2", "Alpha3", "Alpha4",    "Alpha5", "Alpha6",  "Alpha7",    "Alpha8",
    "Alpha9",     "Space",  "Return", "Escape", "Backspace", "Tab",    "UpArrow", "DownArrow", "LeftArrow",
    "RightArrow", "F1",     "F2",     "F3",     "F4",        "F5",     "F6",      "F7",        "F8",
    "F9",         "F10",    "F11",    "F12",
};

struct Alias {
    const char* name;
    KeyCode key;
};
constexpr Alias kAliases[] = {
    {"Enter", KeyCode::Return},   {"Esc", KeyCode::Escape},     {"Up", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* KeyCodeName(KeyCode key) {
    const int index = static_cast<int>(key);
    return index >= 0 && index < kKeyCodeCount ? kNames[static_cast<std::size_t>(index)] : "None";
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        // Relies on Alpha0 to Alpha9 being consecutive: '7' gives Alpha0 + 7, which is Alpha7.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    }
    for (int i = 0; i < kKeyCodeCount; ++i) {
        // "None" matches too and returns KeyCode::None rather than an empty result, so a caller
        // that needs a real key must test for it.
        if (EqualsNoCase(name, kNames[static_cast<std::size_t>(i)])) return static_cast<KeyCode>(i);
    }
    for (const Alias& alias : kAliases) {
        if (EqualsNoCase(name, alias.name)) return alias.key;
    }
    return std::nullopt;
}

}  // namespace engine
