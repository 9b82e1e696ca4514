#pragma once
// Keyboard keys the game and its tools can ask about, with the names scripts and recordings use.

#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

/// Number of KeyCode values, None included; valid indices are 0 .. kKeyCodeCount - 1.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::F12) + 1;

/// The canonical name ("A", "Alpha1", "F3", "Escape", "UpArrow", "None"); never null.
const char* KeyCodeName(KeyCode key);

/// Parses a key name, ignoring case: canonical names, digits "0".."9" for Alpha0..Alpha9, and
/// the aliases "Enter", "Esc", "Up", "Down", "Left", "Right". Empty when the name is unknown.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace engine
