#pragma once
// The scenery sets and the routes of the designers' file: each route's stops, the scenery slots
// that name a set, its windows and decor. Routes name obstacles and scenery sets, so they are
// read after both.

#include <string>

#include <nlohmann/json.hpp>

#include "content/data/ContentData.h"
#include "content/data/JsonReader.h"

namespace content {

/// One scenery set at `p`, appended to `data.scenerySets`.
void ReadScenerySet(JsonReader& r, const nlohmann::json& v, const std::string& p, ContentData& data);
/// One route at `p`, appended to `data.routes`.
void ReadRoute(JsonReader& r, const nlohmann::json& v, const std::string& p, ContentData& data);

}  // namespace content
