/*
 * Turns a count of consecutive failures into a randomised wait.
 */
#include "services/analytics/Backoff.h"

#include <algorithm>

namespace services::analytics {

// The cap is raised to at least m_base, which must therefore be initialised first.
Backoff::Backoff(std::chrono::milliseconds base, std::chrono::milliseconds cap, std::uint64_t seed)
    : m_base(std::max(base, std::chrono::milliseconds(1))), m_cap(std::max(cap, m_base)), m_engine(seed) {}

// With base 1000 and cap 5000, waits before jitter run 1000, 2000, 4000, 5000.
std::chrono::milliseconds Backoff::Next() {
    std::int64_t wait = m_base.count();
    // Doubling stops at the cap, which also keeps the shift from overflowing.
    for (int i = 0; i < m_failures && wait < m_cap.count(); ++i) wait *= 2;
    wait = std::min(wait, std::int64_t(m_cap.count()));
    ++m_failures;
    std::uniform_int_distribution<std::int64_t> jitter(0, wait / 2);
    return std::chrono::milliseconds(std::min(wait + jitter(m_engine), std::int64_t(m_cap.count())));
}

}  // namespace services::analytics
