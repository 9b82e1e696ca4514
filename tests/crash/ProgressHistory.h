#pragma once
// What the game's traces say it stored, run after run, and the rules a store read back after a
// kill must keep against it: the file is sound, the level never goes backwards, a level counts as
// won only with its coins, and an unfinished layout is always the one made for the stored level.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/crash/StoreSnapshot.h"

namespace crash {

/// One store step of a run, as its trace numbers it.
struct TracedStep {
    long long n = 0;
    std::string kind;  ///< "write" or "commit"
    std::string key;
    long long frame = 0;
};

class ProgressHistory {
public:
    /// Starts from the store as it is before the first run.
    explicit ProgressHistory(const StoreSnapshot& start);

    /// Takes in the trace of one run (killed or not).
    void Absorb(const std::filesystem::path& trace);
    /// The rules that `store` breaks; empty when it keeps them all. Remembers its level.
    std::vector<std::string> Check(const StoreSnapshot& store);

    /// The numbered store steps of a trace, oldest first.
    static std::vector<TracedStep> Steps(const std::filesystem::path& trace);
    /// The frame of the first win in a trace; -1 when none.
    static long long FirstWinFrame(const std::filesystem::path& trace);

    int Wins() const { return m_wins; }

private:
    int m_lastLevel;
    int m_startLevel;
    int m_startCoins;
    int m_wins = 0;
    int m_pendingCoins = -1;                       ///< Coins stored by a win before its Level line
    std::map<int, int> m_coinsWhenReaching;        ///< level reached by a win -> Coins it stored (-1: none)
    std::map<int, std::string> m_layoutGenerated;  ///< level -> the layout last generated for it
};

}  // namespace crash
