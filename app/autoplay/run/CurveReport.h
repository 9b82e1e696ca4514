#pragma once
// The validator's picture: difficulty (LevelReport::Difficulty) and game seconds against the level
// number, one panel each, hand-made and generated levels in their own colours. Each level shows
// the mean over its seeds as a dot on a line and the spread (least to most) as a bar; a run that
// was not cleared is a red cross. Plain SVG, written by hand.

#include <string>
#include <vector>

#include "app/autoplay/act/LevelReport.h"

namespace app::autoplay {

/// The picture of `reports` as SVG text. Levels up to `handMadeLast` count as hand-made.
std::string CurveSvg(const std::vector<LevelReport>& reports, int handMadeLast = 20);
/// Writes CurveSvg into `path`; false (logged) when the file cannot be written.
bool WriteCurveSvg(const std::string& path, const std::vector<LevelReport>& reports, int handMadeLast = 20);

}  // namespace app::autoplay
