#pragma once
// Everything the command line can say, after parsing and checking.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;
    std::int64_t frames = 0;  ///< quit after this many frames; 0: run until quit
    std::string scriptPath;   ///< timed input to replay
    std::string recordPath;   ///< where to write live input as a script
    std::string tracePath;    ///< JSON-lines trace
    std::string dataDir;      ///< resolved data directory (never empty after parsing)
    std::string configPath;   ///< account settings file; empty: slowshot.toml in the data dir if present
    std::optional<std::uint64_t> seed;
    std::string scene;        ///< first scene to load; empty: the content's default
};

}  // namespace app
