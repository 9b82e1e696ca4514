#pragma once
// What the game keeps between launches is checked once the store is open, before any scene reads
// it: every key the game reads holds the kind the game writes and a value the game can reach.
// Anything else (a hand edit, a damaged file SQLite still opens, another program) is reported in
// one log line per problem and replaced by a sane value, so that every reader of the key agrees;
// every sound value is kept as it is. Keys the game does not know are reported and left alone.

#include <cstdint>

class StoredKeysCheck {
public:
    /// The highest level number taken from the store: far beyond any player (a level a minute,
    /// day and night, for two years), and far enough from the int limit for "level + 1".
    static constexpr std::int32_t kHighestLevel = 1'000'000;

    /// Checks the process-wide store and writes the repairs in one commit. Returns the number of
    /// problems reported (0: the store was sound and nothing was written).
    static int Run();
};
