#pragma once
// Reads and checks the designers' file (content/levels.json). Anything malformed or out of range
// is refused with a message naming the file, the place inside it as a JSON pointer
// ("/routes/3/stops/1/obstacle") and the problem; a file with any problem gives no data at all,
// so the game never starts a level built from half a file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/ContentData.h"

namespace content {

struct ContentProblem {
    /// JSON pointer of the offending value ("" for the whole document).
    std::string path;
    std::string problem;
};

struct LoadResult {
    std::optional<ContentData> data;
    std::string file;
    std::vector<ContentProblem> problems;

    bool Ok() const { return data.has_value(); }
    /// One line per problem, "file: /path: problem" (at most the first 20, then a count).
    std::string Message() const;
};

class ContentLoader {
public:
    /// The shipped file's name, in a shipped-files directory and in the source tree.
    static constexpr const char* kShippedName = "levels.json";

    /// The file to play: $SLOWSHOT_CONTENT when set; else levels.json in the first shipped-files
    /// directory that holds one (an installed copy's <prefix>/share/slowshot); else the source
    /// tree's content/levels.json (a build tree, where the designer's F5 reads the file they edit).
    static std::filesystem::path DefaultPath();
    /// content/levels.json of the source tree this build was made from.
    static std::filesystem::path BuildTreePath();
    /// LoadFile(DefaultPath()); when no level file is found at all, one more line names every
    /// place looked at and how to give one.
    static LoadResult LoadDefault();
    /// Reads and checks `path`; logs the problems (one line each) when there are any.
    static LoadResult LoadFile(const std::filesystem::path& path);
    /// The same for text already read; `sourceName` stands for the file in messages.
    static LoadResult LoadText(const std::string& text, const std::string& sourceName);
    /// The same for a parsed document.
    static LoadResult LoadJson(const nlohmann::json& document, const std::string& sourceName);
};

}  // namespace content
