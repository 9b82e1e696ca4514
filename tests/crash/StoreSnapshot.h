#pragma once
// What a crash test reads back from a data directory after the game was killed: the integrity of
// every SQLite file in it and the keys of the preference store that carry progress.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crash {

struct StoreSnapshot {
    /// Problems with the files themselves (integrity, a store moved aside); empty when sound.
    std::vector<std::string> fileProblems;
    bool hasStore = false;  ///< prefs.sqlite3 exists and holds the prefs table
    std::optional<int> level, levelEnd, coins;
    std::optional<std::string> ids;

    /// The route of the stored layout, when "Ids" holds one.
    std::optional<int> LayoutRoute() const;
    /// One line for a report.
    std::string Describe() const;
};

/// Reads `dataDir` as the game left it (the game must not be running).
StoreSnapshot ReadStore(const std::filesystem::path& dataDir);

/// Writes int keys into the store as a returning player's (creating it like the game would).
bool WriteInts(const std::filesystem::path& dataDir, const std::vector<std::pair<std::string, int>>& keys,
               std::string& problem);

}  // namespace crash
