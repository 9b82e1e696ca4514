#pragma once
// The obstacle templates of the designers' file ("obstacles"): the enemies, props and cover of
// each, and how a shot is known to clear it. Cover pieces are also a route's decor.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/ContentData.h"
#include "content/data/JsonReader.h"

namespace content {

/// One obstacle template at `p`, appended to `data.obstacles`; enemies and props start from the
/// tuning's values.
void ReadObstacle(JsonReader& r, const nlohmann::json& v, const std::string& p, const Tuning& t,
                  ContentData& data);
/// One cover piece at `p`, appended to `out`.
void ReadCover(JsonReader& r, const nlohmann::json& v, const std::string& p, std::vector<CoverDef>& out);

}  // namespace content
