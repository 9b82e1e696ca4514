#pragma once
// Everything the command line can say, after parsing and checking.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/autoplay/run/AutoplayOptions.h"

namespace app {

struct AppOptions {
    bool headless = false;
    std::int64_t frames = 0;  ///< quit after this many frames; 0: run until quit
    std::string scriptPath;   ///< timed input to replay
    std::string recordPath;   ///< where to write live input as a script
    std::string tracePath;    ///< JSON-lines trace
    std::string dataDir;      ///< resolved data directory (never empty after parsing)
    std::string configPath;   ///< account settings file; empty: slowshot.toml in the data dir if present
    std::string contentPath;  ///< the level file; empty: $SLOWSHOT_CONTENT, else the shipped one
    std::optional<std::uint64_t> seed;
    std::string scene;                    ///< first scene to load; empty: the content's default
    autoplay::AutoplayOptions autoplay;   ///< --autoplay, --levels, --validate, --seeds
    bool offscreen = false;               ///< draw through SDL's offscreen driver (EGL), no window system
    bool gles = false;                    ///< OpenGL ES 3.0 context instead of OpenGL 3.3 core
    std::string screenshotPath;           ///< save a PNG of one frame here, then quit
    std::optional<std::int64_t> atFrame;  ///< the screenshot's frame (1 = the first); default 1
    std::optional<double> atTime;         ///< or the first frame at or after these unscaled seconds
    std::optional<double> glResetAt;      ///< replace the GL context at these unscaled seconds
    std::int64_t benchmarkFrames = 0;     ///< time this many frames (and a bare loop), then quit
    std::optional<std::pair<int, int>> windowSize;  ///< --window-size WxH: the window or virtual screen
    std::optional<float> pointScale;                ///< --point-scale: pixels per point, for testing
    /// --safe-insets TOP,RIGHT,BOTTOM,LEFT in pixels: a notch and home indicator, for testing.
    std::optional<std::array<float, 4>> safeInsets;
    bool killCam = false;      ///< replay won levels' last shots in --validate too
    std::string replayPath;    ///< --replay: a level replay to play on a throwaway store, then quit
    std::string framesOutDir;  ///< --frames-out: every drawn frame as a PNG in this directory
    /// --shared-replay: a replay someone shared (the page's link, written to a file) to play on a
    /// throwaway store; refused, the run plays on as usual from the data directory.
    std::string sharedReplayPath;
};

}  // namespace app
