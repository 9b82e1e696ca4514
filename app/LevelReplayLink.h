#pragma once
// The compact binary form of a level replay that a shared link carries: the same replay as the
// file (LevelReplay), with the random source named by its seed and draw count instead of its
// 6 KB state, numbers in varints, frame lengths and positions as differences from the one before,
// runs of equal frames as one entry. The page deflates it and writes it base64url-encoded into
// the URL's fragment (web/share.js); docs/replay-format.md has the layout and the sizes measured.
//
// A link is outside input: FromLinkBytes bounds every count and length by what is left of the
// bytes and by the limits the file's reader holds, and refuses anything else with one line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/LevelReplay.h"

namespace app {

struct LevelReplayLink {
    /// The largest link form read or written (inflated): a level steered all the way for a few
    /// minutes fits; the 2 KB a link aims for is far below it.
    static constexpr std::size_t kMostBytes = std::size_t{256} << 10;
    /// The most random draws a link may name: restoring the source runs through every one of
    /// them, and a hostile link must not hold the page for long (a hundred million take about a
    /// second in the page). A player meets that after thousands of levels in one visit.
    static constexpr std::uint64_t kMostDraws = UINT64_C(100000000);

    /// The link form of `level`, or nothing when it cannot be carried: its random source has no
    /// origin (its state was read from text) or names more draws than a link takes, or its
    /// level file is not named by an FNV-1a hash.
    static std::optional<std::string> ToBytes(const LevelReplay& level);
    /// The replay in `bytes`, or nothing with `problem` set to one line saying what is wrong.
    /// The replay's randomState is empty and randomOrigin set.
    static std::optional<LevelReplay> FromBytes(std::string_view bytes, std::string& problem);
    /// Whether `bytes` begin as a link form does (a replay file begins with '{').
    static bool LooksLikeLink(std::string_view bytes);
};

}  // namespace app
