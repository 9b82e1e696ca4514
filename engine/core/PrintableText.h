#pragma once
// Text from outside the program (a file, a stored value, a command-line argument, a server's
// answer) made safe to put in a log line or on a terminal: a message must stay one line of
// readable text whatever the bytes were, and must never let those bytes drive the terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// `s` with every control character (newline, ESC, NUL...), DEL and byte that is not part of
/// valid UTF-8 written as `\xNN`. With `maxBytes` > 0, only the first `maxBytes` bytes of `s` are
/// shown (never splitting a character) and "..." marks the cut. Never throws but for memory.
std::string PrintableText(std::string_view s, std::size_t maxBytes = 0);

/// The usual bound for a value quoted in a log line: enough to recognise it, short enough that a
/// hostile value of megabytes cannot flood the log.
inline constexpr std::size_t kQuotedValueMaxBytes = 80;

}  // namespace engine
