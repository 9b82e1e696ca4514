#pragma once
// Exponential backoff with jitter between failed uploads, so that many devices failing together
// do not come back together.

#include <chrono>
#include <cstdint>
#include <random>

namespace services::analytics {

class Backoff {
public:
    /// Waits start at `base` and double per failure up to `cap`; `seed` drives the jitter.
    Backoff(std::chrono::milliseconds base, std::chrono::milliseconds cap, std::uint64_t seed);
    /// The wait before the next attempt after one more failure: base * 2^(failures - 1) plus up
    /// to half of that again, never above the cap.
    std::chrono::milliseconds Next();
    /// A success: the next failure waits `base` again.
    void Reset() { m_failures = 0; }
    int Failures() const { return m_failures; }

private:
    std::chrono::milliseconds m_base;
    std::chrono::milliseconds m_cap;
    int m_failures = 0;
    std::mt19937_64 m_engine;
};

}  // namespace services::analytics
