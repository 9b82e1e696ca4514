#pragma once
// The shared random source's engine: a 64-bit Mersenne Twister that counts its draws, so the state
// at any moment can be named by the seed it started from and how many numbers it has given since
// (a few bytes, where the engine's own state is 2.5 KB). A state read back from the engine's text
// form has no such name.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <random>

namespace engine {

/// Where a random sequence stands: `draws` numbers after seeding with `seed`.
struct RandomOrigin {
    std::uint64_t seed = 0;
    std::uint64_t draws = 0;
    bool operator==(const RandomOrigin&) const = default;
};

class RandomEngine {
public:
    using result_type = std::mt19937_64::result_type;

    explicit RandomEngine(std::uint64_t seed = std::mt19937_64::default_seed) { seed_(seed); }

    static constexpr result_type min() { return std::mt19937_64::min(); }
    static constexpr result_type max() { return std::mt19937_64::max(); }

    result_type operator()() {
        if (m_origin) ++m_origin->draws;
        return m_engine();
    }
    void seed(std::uint64_t value) { seed_(value); }
    void discard(std::uint64_t count) {
        if (m_origin) m_origin->draws += count;
        m_engine.discard(count);
    }

    /// The seed and draw count of the current state; empty once a state was read from text.
    std::optional<RandomOrigin> Origin() const { return m_origin; }
    /// Seeds with `origin.seed` and skips `origin.draws` numbers.
    void Restore(const RandomOrigin& origin) {
        seed_(origin.seed);
        discard(origin.draws);
    }

    /// Equal when the next numbers are equal, whatever either knows of its origin.
    bool operator==(const RandomEngine& other) const { return m_engine == other.m_engine; }

    friend std::ostream& operator<<(std::ostream& out, const RandomEngine& e);
    friend std::istream& operator>>(std::istream& in, RandomEngine& e);

private:
    void seed_(std::uint64_t value) {
        m_engine.seed(value);
        m_origin = RandomOrigin{value, 0};
    }

    std::mt19937_64 m_engine;
    std::optional<RandomOrigin> m_origin;
};

}  // namespace engine
