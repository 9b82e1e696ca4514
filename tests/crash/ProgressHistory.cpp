/*
 * Replays the JSON lines of each run's trace into a record of what the wins stored, then holds the
 * store read from disk against it. Absorb must take in a run's trace before Check sees the store
 * that run left, or a new level looks as if no win had stored it. The record carries over from run
 * to run, because a store may hold progress made several launches ago. Steps and FirstWinFrame
 * read a trace on their own and touch none of this state.
 */
#include "tests/crash/ProgressHistory.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace crash {
namespace {

/// Levels up to this one play the route of their own index (level n, route n - 1).
constexpr int kHandMadeLevels = 20;

template <typename OnLine>
void ForEachLine(const std::filesystem::path& trace, OnLine&& onLine) {
    // A trace that cannot be opened gives no lines, so callers see an empty run and no error.
    std::ifstream in(trace);
    for (std::string text; std::getline(in, text);) {
        // A kill can cut the last line short.
        const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        // With exceptions off, a broken line parses to a discarded value, which is not an object
        // and is skipped here.
        if (line.is_object() && line.contains("type")) onLine(line);
    }
}

}  // namespace

// A fresh store has no keys yet, so it counts as level 1 with 0 coins.
ProgressHistory::ProgressHistory(const StoreSnapshot& start)
    : m_lastLevel(start.level.value_or(1)),
      m_startLevel(start.level.value_or(1)),
      m_startCoins(start.coins.value_or(0)) {}

// Pairs the Level and Coins writes of a win in either order. Coins 50 then Level 5 parks 50 in
// m_pendingCoins and moves it to entry 5. Level 5 then Coins 50 sets entry 5 to -1 first and then
// to 50. If the trace ends after Level 5 alone, entry 5 stays -1, and Check reports a store that
// holds level 5.
void ProgressHistory::Absorb(const std::filesystem::path& trace) {
    bool inWin = false;
    int wonTo = 0;
    ForEachLine(trace, [&](const nlohmann::json& line) {
        const std::string type = line["type"];
        if (type == "status") {
            inWin = line["to"] == "Win";
            if (inWin) ++m_wins;
            wonTo = 0;
        } else if (type == "prefs" && inWin) {
            // A win stores the next level and the coins with it (in whichever order the handlers run).
            if (line["key"] == "Level") {
                // Remembering the level sends a Coins line that follows to this entry instead of
                // to the pending value.
                wonTo = line["value"].get<int>();
                m_coinsWhenReaching[wonTo] = m_pendingCoins;  // -1 until its Coins line comes
                m_pendingCoins = -1;
            }
            if (line["key"] == "Coins") {
                if (wonTo > 0)
                    m_coinsWhenReaching[wonTo] = line["value"].get<int>();
                else
                    m_pendingCoins = line["value"].get<int>();
            }
        } else if (type == "prefs_commit" || type == "scene") {
            // The commit or a scene change closes the win, so that coins written later are not
            // taken for the win's own.
            inWin = false;
            m_pendingCoins = -1;
        } else if (type == "layout" && line["source"] == "generated" && line.contains("level")) {
            // A layout made again for the same level replaces the earlier one, so Check compares
            // with the latest.
            m_layoutGenerated[line["level"].get<int>()] = line["json"].get<std::string>();
        }
    });
}

std::vector<std::string> ProgressHistory::Check(const StoreSnapshot& store) {
    std::vector<std::string> broken = store.fileProblems;
    if (!store.hasStore) {
        broken.push_back("the store has no prefs table");
        return broken;
    }
    // A missing Level reads as the starting level, so losing the key after progress shows up as
    // going backwards.
    const int level = store.level.value_or(m_startLevel);
    if (level < m_lastLevel)
        broken.push_back("Level went backwards from " + std::to_string(m_lastLevel) + " to " +
                         std::to_string(level));
    // Past the starting level, Coins must equal what the win leading there stored. At the starting
    // level, they must not have changed at all.
    if (level > m_startLevel) {
        auto it = m_coinsWhenReaching.find(level);
        if (it == m_coinsWhenReaching.end()) {
            broken.push_back("Level " + std::to_string(level) + " was never stored by a win");
        } else if (it->second < 0) {
            broken.push_back("level " + std::to_string(level - 1) +
                             " counts as won but its coins were never stored");
        } else if (store.coins.value_or(0) != it->second) {
            broken.push_back("level " + std::to_string(level - 1) + " counts as won but Coins is " +
                             std::to_string(store.coins.value_or(0)) + ", not the " +
                             std::to_string(it->second) + " its win stored");
        }
    } else if (store.coins.value_or(0) != m_startCoins) {
        broken.push_back("no level was won but Coins changed from " + std::to_string(m_startCoins) + " to " +
                         std::to_string(store.coins.value_or(0)));
    }
    if (store.levelEnd && *store.levelEnd != 0 && *store.levelEnd != 1)
        broken.push_back("LevelEnd is " + std::to_string(*store.levelEnd));
    // A missing LevelEnd counts as 1, which skips the layout rules.
    if (store.levelEnd.value_or(1) == 0) {
        // The layout the next launch will build is this level's own.
        if (!store.ids) {
            broken.push_back("LevelEnd is 0 but there is no layout");
        } else {
            const std::optional<int> route = store.LayoutRoute();
            // Level 20 must hold route 19, while level 21 is past the limit and is judged by its
            // recorded layout alone. An unreadable route is an empty optional, which differs from
            // any number and is reported as "?".
            if (level <= kHandMadeLevels && route != level - 1)
                broken.push_back("level " + std::to_string(level) + " would be played on route " +
                                 (route ? std::to_string(*route) : std::string("?")) +
                                 ", not its own route " + std::to_string(level - 1));
            auto made = m_layoutGenerated.find(level);
            if (made != m_layoutGenerated.end() && made->second != *store.ids)
                broken.push_back("the stored layout is not the one made for level " + std::to_string(level));
            if (made == m_layoutGenerated.end() && level > m_startLevel)
                broken.push_back("no layout was ever made for level " + std::to_string(level) +
                                 ", yet LevelEnd 0 says the stored one is its own");
        }
    }
    // Keeps the highest level seen, so a store that fell back is still reported on later checks
    // until it catches up.
    m_lastLevel = std::max(m_lastLevel, level);
    return broken;
}

std::vector<TracedStep> ProgressHistory::Steps(const std::filesystem::path& trace) {
    std::vector<TracedStep> steps;
    ForEachLine(trace, [&](const nlohmann::json& line) {
        if (line["type"] != "store_step") return;
        steps.push_back({line["n"].get<long long>(), line["kind"].get<std::string>(),
                         line["key"].get<std::string>(), line["frame"].get<long long>()});
    });
    return steps;
}

long long ProgressHistory::FirstWinFrame(const std::filesystem::path& trace) {
    long long frame = -1;
    ForEachLine(trace, [&](const nlohmann::json& line) {
        if (frame < 0 && line["type"] == "status" && line["to"] == "Win")
            frame = line["frame"].get<long long>();
    });
    return frame;
}

}  // namespace crash
