#pragma once
// The "tuning" section of the designers' file: the game's numbers, each within the range the
// game can play with. Generator bands name routes and obstacle templates, which are read after
// the tuning: ReadTuning keeps those lists aside and ResolveBandNames turns them into indices
// once everything else has been read cleanly.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/ContentData.h"
#include "content/data/JsonReader.h"

namespace content {

/// The route and obstacle lists of one generator band, as the file wrote them.
struct BandNames {
    /// JSON pointer of the band.
    std::string path;
    /// The band's "routes" and "obstacles" members; nullptr when left out.
    const nlohmann::json* routes = nullptr;
    const nlohmann::json* obstacles = nullptr;
};

/// Reads `obj` (at `path`) into `t`; the bands' name lists go to `bands`, one entry per band read.
void ReadTuning(JsonReader& r, const nlohmann::json& obj, const std::string& path, Tuning& t,
                std::vector<BandNames>& bands);
/// Fills each band's routes and obstacles of `data.tuning` from the names `bands` kept.
void ResolveBandNames(JsonReader& r, const std::vector<BandNames>& bands, ContentData& data);

}  // namespace content
