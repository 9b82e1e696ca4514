#pragma once
// Random (version 4) UUIDs for device and insert ids. Seeded from the operating system, never from
// the game's shared random source: a replayed seed must not replay ids (the service would drop
// the second run's events as duplicates), and drawing here must not shift the game's sequence.

#include <random>
#include <string>

namespace services::analytics {

class UuidGenerator {
public:
    UuidGenerator();
    /// A new UUID v4 in lowercase 8-4-4-4-12 form. Not thread-safe: one generator per thread.
    std::string Next();
    /// True for a lowercase or uppercase 8-4-4-4-12 hexadecimal string.
    static bool IsUuid(const std::string& text);

private:
    std::mt19937_64 m_engine;
};

}  // namespace services::analytics
