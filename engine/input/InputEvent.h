#pragma once
// One input event as queued by a platform backend, a script or the autoplay bot, and as written
// in the input script format (one line each: "<seconds> <verb> [arguments]").

#include <string>

#include "engine/input/KeyCode.h"

namespace engine {

enum class InputEventType {
    PointerDown,  ///< "down X Y"
    PointerMove,  ///< "move X Y"
    PointerUp,    ///< "up" or "up X Y"
    KeyDown,      ///< "keydown NAME"
    KeyUp,        ///< "keyup NAME"
    KeyPress,     ///< "key NAME": down and up in the same frame
    Quit,         ///< "quit"
};

struct InputEvent {
    /// Unscaled seconds since start; only scripts and recordings use it.
    double time = 0.0;
    InputEventType type = InputEventType::Quit;
    /// Window pixels, y down from the top; meaningful when hasPosition.
    float x = 0.0f;
    float y = 0.0f;
    bool hasPosition = false;
    KeyCode key = KeyCode::None;

    bool operator==(const InputEvent&) const = default;

    /// The event as a script line, without a newline. The time is written with at least two
    /// decimals and never later than `time` (to the microsecond), so a replay queues it on the
    /// same frame it was recorded on; positions are written exactly.
    std::string ToScriptLine() const;
    /// The verb of the script format ("down", "key", ...).
    static const char* VerbName(InputEventType type);
};

}  // namespace engine
