#pragma once
// One level as it was played, enough to play it again to the frame: the clocks, the random
// source and the stored keys it started from, how long each frame was and the input each frame
// applied, and what it was played with (the build and the level file). Its file format is
// docs/replay-format.md. A replay file is outside input: FromText checks every field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/RandomEngine.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvent.h"

namespace app {

struct LevelReplay {
    /// The largest replay file read: an hour of steering at 60 moves a second is about 10 MiB.
    static constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;
    /// At most ten hours of frames at 240 Hz.
    static constexpr std::int64_t kMostFrames = INT64_C(8640000);
    /// A frame longer than this is a stalled machine, not a frame (the engine caps game time at 1/3 s).
    static constexpr double kLongestFrame = 10.0;
    /// Positions a finger can have: the largest window the command line takes, and as much again
    /// outside it on each side.
    static constexpr float kMostPixels = 3 * 16384.0f;

    using StoredValue = std::variant<std::int32_t, float, std::string>;

    std::string build;        ///< the version of the build that played it
    std::string contentHash;  ///< "fnv1a64:" and 16 hex digits of the level file's bytes
    std::string platform;     ///< ReplayPlatform() of the build that played it
    std::string randomState;  ///< the shared random source's state, as this platform's library writes it
    /// The same state as a seed and the draws since, which every platform reads alike; played in
    /// preference to `randomState` when present.
    std::optional<engine::RandomOrigin> randomOrigin;
    engine::Time::Clocks clocks;
    /// The screen it was played on: input positions are its pixels.
    struct ScreenShape {
        int width = 720;
        int height = 1280;
        float pointScale = 1.0f;
        std::array<float, 4> safeInsets{};  ///< top, right, bottom, left, as --safe-insets gives them
    } screen;
    /// Seconds since the last interstitial closed when the level started; none before the first.
    std::optional<double> secondsSinceInterstitial;
    /// Each reading the ads' pacing took of the wall clock during the level, in seconds from the
    /// level's start, in order: the wall clock is outside input, and a replay runs at another pace
    /// than its level did (a page at 25 frames a second, a headless run at thousands).
    std::vector<double> wallClockReadings;
    /// The stored keys the level started from, by name; a key that was missing is absent.
    std::vector<std::pair<std::string, StoredValue>> keys;
    /// Runs of frames of one length: (count, unscaled seconds each).
    std::vector<std::pair<std::int64_t, double>> frameRuns;
    /// Each input event with the index of the frame it took effect on (0 = the level's first).
    std::vector<std::pair<std::int64_t, engine::InputEvent>> events;

    std::int64_t FrameCount() const;
    /// Adds one frame of `seconds` to the runs.
    void AddFrame(double seconds);
    /// The level's first `frames` frames (all of them when it has fewer) and the input they applied.
    LevelReplay FirstFrames(std::int64_t frames) const;

    std::string ToText() const;
    /// The replay in `text`, or nothing with `problem` set to one line that names the field.
    static std::optional<LevelReplay> FromText(std::string_view text, std::string& problem);
};

/// The eight keys a level starts from.
const std::vector<std::string>& LevelReplayKeyNames();

/// Whether `value` is one the game writes under the stored key `name` (its kind and range).
bool LevelReplayKeyAccepts(const std::string& name, const LevelReplay::StoredValue& value);

/// "fnv1a64:" and the 16 hex digits of FNV-1a over `bytes`: tells one level file from another.
std::string ContentHash(std::string_view bytes);

/// The version of this build, as replays name it.
std::string BuildVersion();

/// What the simulation's arithmetic depends on beyond the code: the target, the compiler and the
/// standard library (whose random distributions differ), e.g. "x86_64 linux gcc 12 libstdc++".
std::string ReplayPlatform();

}  // namespace app
