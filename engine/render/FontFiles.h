#pragma once
// Where the interface font is looked for. A copy of the game may carry its own font (a subset,
// say) as fonts/DejaVuSans-Bold.ttf in a shipped-files directory; otherwise the system's DejaVu
// Sans Bold is used, at the places Linux distributions install it.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class FontFiles {
public:
    /// The font file's name inside a shipped-files directory.
    static constexpr const char* kShippedFont = "fonts/DejaVuSans-Bold.ttf";

    /// Every place to try, best first: the shipped copies (ShippedFiles' directories, in order),
    /// then the system's. The caller tries each until one loads.
    static std::vector<std::filesystem::path> Candidates();
    /// The candidates joined for a log line ("a, b, c").
    static std::string Describe(const std::vector<std::filesystem::path>& candidates);
};

}  // namespace engine
