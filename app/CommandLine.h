#pragma once
// Parses the command line of `slowshot` with CLI11.

#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace app {

struct ParseResult {
    /// Set when the program should end now with this code (help printed: 0; bad input: 2).
    int exitCode = -1;
    /// What to print before ending (the help text, or one line of error).
    std::string message;
    AppOptions options;
    bool ShouldExit() const { return exitCode >= 0; }
};

/// Parses `args` (args[0] is the program name). Unknown flags and bad values give one line of
/// error and exit code 2; --help gives the help text and exit code 0.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The default data directory: $XDG_DATA_HOME/slowshot, else ~/.local/share/slowshot, else
/// ./slowshot-data when neither variable is set.
std::string DefaultDataDir();

}  // namespace app
