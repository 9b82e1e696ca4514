#pragma once
// The checks across the designers' file as a whole, run once every value has been read cleanly
// and is within the limits: enough routes and templates for the level rules, generator bounds a
// route can meet, no level that could start without an enemy, and a progress bar for every route.

#include "content/data/ContentData.h"
#include "content/data/JsonReader.h"

namespace content {

/// Adds a problem to `r` for each rule `data` breaks.
void CheckWholeFile(JsonReader& r, const ContentData& data);

}  // namespace content
