#include "content/data/ContentLoader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "content/data/ContentChecks.h"
#include "content/data/ContentLimits.h"
#include "content/data/ContentText.h"
#include "content/data/JsonReader.h"
#include "content/data/ObstacleReader.h"
#include "content/data/RouteReader.h"
#include "content/data/TuningReader.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/ShippedFiles.h"

#ifndef SLOWSHOT_CONTENT_DIR
#define SLOWSHOT_CONTENT_DIR "content"
#endif

namespace content {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxShownProblems = 20;

/// "#RRGGBB": a hash and exactly six hex digits. (A regular expression said the same, but the
/// regex library is a large piece of code that the page would compile at start-up for it.)
bool IsHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

/// The document's sections, each value checked as it is read.
void ReadSections(JsonReader& r, const json& document, ContentData& data, std::vector<BandNames>& bands) {
    const auto members = r.Object(document, "");
    if (!members) return;
    int version = 0;
    r.Int(document, "", "version", version, 1, 1, true);
    if (const json* t = r.Member(document, "", "tuning", true))
        ReadTuning(r, *t, "/tuning", data.tuning, bands);
    r.List(document, "", "wallColors", true, [&](const json& c, const std::string& cp) {
        if (!c.is_string() || !IsHexColour(c.get<std::string>())) {
            r.Fail(cp, "should be a colour written \"#RRGGBB\"");
            return;
        }
        data.wallColors.push_back(engine::Color::FromHex(c.get<std::string>()));
    });
    if (data.wallColors.empty() && r.Member(document, "", "wallColors", false))
        r.Fail("/wallColors", "is empty; buildings need at least one wall colour");
    r.List(document, "", "obstacles", true,
           [&](const json& o, const std::string& op) { ReadObstacle(r, o, op, data.tuning, data); });
    r.List(document, "", "scenerySets", true,
           [&](const json& s, const std::string& sp) { ReadScenerySet(r, s, sp, data); });
    r.List(document, "", "routes", true,
           [&](const json& s, const std::string& sp) { ReadRoute(r, s, sp, data); });
}

/// The whole document, section by section; the limits and the checks across sections run once
/// every value has been read cleanly.
void Read(JsonReader& r, const json& document, ContentData& data) {
    std::vector<BandNames> bands;
    ReadSections(r, document, data, bands);
    // A refused value leaves a default or a gap in `data`, so the later checks would report faults
    // that only follow from the first one.
    if (!r.Clean()) return;
    for (ContentProblem& p : ContentLimits::Check(data)) r.Fail(p.path, std::move(p.problem));
    if (r.Clean()) ResolveBandNames(r, bands, data);
    if (r.Clean()) CheckWholeFile(r, data);
}

}  // namespace

// ---- LoadResult ----

std::string LoadResult::Message() const {
    std::string out;
    for (std::size_t i = 0; i < problems.size() && i < kMaxShownProblems; ++i) {
        if (!out.empty()) out += '\n';
        // Paths and problems may quote the file's own strings: one readable line each, always.
        out +=
            engine::PrintableText(file) + ": " +
            (problems[i].path.empty() ? std::string("(document)") : engine::PrintableText(problems[i].path)) +
            ": " + engine::PrintableText(problems[i].problem);
    }
    if (problems.size() > kMaxShownProblems)
        out += "\n" + engine::PrintableText(file) + ": and " +
               std::to_string(problems.size() - kMaxShownProblems) + " more problems";
    return out;
}

// ---- ContentLoader ----

std::filesystem::path ContentLoader::DefaultPath() {
    if (const char* env = std::getenv("SLOWSHOT_CONTENT"); env && *env) return env;
    if (std::optional<std::filesystem::path> shipped = engine::ShippedFiles::Find(kShippedName))
        return *shipped;
    return BuildTreePath();
}

std::filesystem::path ContentLoader::BuildTreePath() {
    return std::filesystem::path(SLOWSHOT_CONTENT_DIR) / kShippedName;
}

LoadResult ContentLoader::LoadDefault() {
    const std::filesystem::path path = DefaultPath();
    LoadResult result = LoadFile(path);
    std::error_code error;
    if (!result.Ok() && path == BuildTreePath() && !std::filesystem::exists(path, error)) {
        std::string places;
        for (const std::filesystem::path& directory : engine::ShippedFiles::Directories())
            places += engine::PrintableText((directory / kShippedName).string()) + ", ";
        engine::Log::Error(
            "content: no level file at {}{}; install the game (cmake --install) or name a level file with "
            "--content",
            places, engine::PrintableText(path.string()));
    }
    return result;
}

LoadResult ContentLoader::LoadFile(const std::filesystem::path& path) {
    LoadResult result;
    result.file = path.string();
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    const auto size = regular ? std::filesystem::file_size(path, error) : 0;
    std::ifstream in;
    if (regular && !error) in.open(path, std::ios::binary);
    if (!regular || error || !in) {
        result.problems.push_back({"", "cannot be read (missing, not a file, or not readable)"});
    } else if (size > ContentLimits::kMaxFileBytes) {
        result.problems.push_back({"", "is " + std::to_string(size) +
                                           " bytes; a content file holds at most " +
                                           std::to_string(ContentLimits::kMaxFileBytes)});
    }
    if (!result.problems.empty()) {
        engine::Log::Error("{}", result.Message());
        return result;
    }
    // One read of the size the file said it has (a stream's character-by-character copy costs the
    // page tens of milliseconds); a file that changed size meanwhile is read to its end.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    if (in.bad()) {
        result.problems.push_back({"", "cannot be read (missing, not a file, or not readable)"});
        engine::Log::Error("{}", result.Message());
        return result;
    }
    return LoadText(text, path.string());
}

LoadResult ContentLoader::LoadText(const std::string& text, const std::string& sourceName) {
    ContentProblem problem;
    std::optional<json> document = ContentText::Parse(text, problem);
    if (!document) {
        LoadResult result;
        result.file = sourceName;
        result.problems.push_back(std::move(problem));
        engine::Log::Error("{}", result.Message());
        return result;
    }
    return LoadJson(*document, sourceName);
}

LoadResult ContentLoader::LoadJson(const nlohmann::json& document, const std::string& sourceName) {
    LoadResult result;
    result.file = sourceName;
    // The reader keeps a reference to result.problems, so what it reports lands directly in the
    // result; `data` stays local until the list is known to be empty.
    JsonReader r(result.problems);
    ContentData data;
    data.source = sourceName;
    try {
        Read(r, document, data);
    } catch (const std::exception& e) {
        // Every check above guards its reads; this is the net under a case it missed, so that a
        // file can never end the game with an exception.
        result.problems.push_back({"", std::string("cannot be read: ") + e.what()});
    }
    if (result.problems.empty()) {
        result.data = std::move(data);
    } else {
        // Split at the line breaks Message() puts between problems, so that each gets a log entry
        // of its own.
        std::istringstream lines(result.Message());
        for (std::string line; std::getline(lines, line);) engine::Log::Error("{}", line);
    }
    return result;
}

}  // namespace content
