#pragma once
// An installed copy reads its shipped files (levels.json, and a font if it carries one) from
// <prefix>/share/slowshot, found from the executable's own path, so the copy works wherever the
// prefix is and whatever happened to the source tree it was built from.

#include <filesystem>

namespace app {

/// Where the shipped files of a copy whose executable is in `executableDirectory` are: the
/// install layout's data directory, relative to its program directory.
std::filesystem::path InstalledDataDirectory(const std::filesystem::path& executableDirectory);

/// Makes InstalledDataDirectory() of this executable the directory engine::ShippedFiles searches.
/// Main thread, at start-up. A build tree has no such directory, so its lookups fall back to the
/// source tree.
void UseInstalledData();

}  // namespace app
