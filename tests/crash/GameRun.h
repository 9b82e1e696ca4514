#pragma once
// Starts the real game as a child process and, when asked, kills it (SIGKILL) at a moment.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crash {

struct RunRequest {
    std::vector<std::string> args;                         ///< after the program name
    std::optional<long long> crashAtStep;                  ///< the game kills itself before this store step
    std::optional<int> killAfterMs;                        ///< the harness kills it after this much wall time
    std::filesystem::path output;                          ///< stdout and stderr go here
    std::vector<std::pair<std::string, std::string>> env;  ///< set in the game's environment
};

struct RunOutcome {
    bool killed = false;  ///< ended by SIGKILL (either way)
    int exitCode = -1;    ///< when it exited
    std::string Describe() const;
};

/// Runs `binary` with the request and waits for it (at most a few minutes).
RunOutcome RunGame(const std::filesystem::path& binary, const RunRequest& request);

}  // namespace crash
