#pragma once
// Where the program's shipped, read-only files (the level file, the interface font) are found: a
// list of directories set once at start-up and searched in order. An installed copy sets the
// directory beside its executable (<prefix>/share/<program>); a build tree and the tests set
// nothing and each caller falls back to its own build-tree place.

#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

class ShippedFiles {
public:
    /// Replaces the directories searched. Main thread, before anything reads a shipped file.
    static void SetDirectories(std::vector<std::filesystem::path> directories);
    static const std::vector<std::filesystem::path>& Directories();
    /// `relative` in the first directory that holds it as a regular file (symbolic links
    /// followed); nullopt when none does.
    static std::optional<std::filesystem::path> Find(const std::filesystem::path& relative);
};

}  // namespace engine
