/*
 * Turns delivery outcomes into a batch limit, kept between 1 and the policy's maximum, and a wait
 * drawn from one backoff shared by all failure kinds.
 */
#include "services/analytics/BatchRules.h"

#include <algorithm>

namespace services::analytics {

// m_batchLimit is initialised from m_max, so m_max must stay declared before it.
BatchRules::BatchRules(const UploadPolicy& policy, std::uint64_t seed)
    : m_policy(policy),
      m_max(std::max<std::size_t>(1, policy.maxBatchEvents)),
      m_batchLimit(m_max),
      m_backoff(policy.backoffBase, policy.backoffCap, seed) {}

std::size_t BatchRules::Limit() const {
    return std::max<std::size_t>(1, m_batchLimit);
}

void BatchRules::Delivered(std::size_t events) {
    m_backoff.Reset();
    m_tooLargeRow = -1;
    m_tooLargeStrikes = 0;
    if (m_batchLimit >= m_max) return;
    // Only a batch that used the whole limit says the limit is fine.
    if (events < m_batchLimit) return;
    if (++m_deliveredInRow < std::max<std::size_t>(1, m_policy.growAfterDeliveries)) return;
    m_deliveredInRow = 0;
    m_batchLimit = std::min(m_max, m_batchLimit * 2);
}

BatchRules::TooLargeStep BatchRules::TooLarge(std::size_t events, std::int64_t rowId, std::size_t bodyBytes) {
    m_deliveredInRow = 0;
    if (events > 1) {
        m_backoff.Reset();
        // Halves what was sent, not the limit: 10 events refused under a limit of 100 give 5,
        // where 50 would resend the same 10.
        m_batchLimit = std::max<std::size_t>(1, events / 2);
        return {};
    }
    m_batchLimit = 1;
    if (bodyBytes > m_policy.maxEventBytes) return {true, std::chrono::milliseconds(0)};
    // Strikes belong to one row, so another row starts from zero.
    if (rowId != m_tooLargeRow) {
        m_tooLargeRow = rowId;
        m_tooLargeStrikes = 0;
    }
    // With tooLargeTries at 3, two refusals wait and the third gives up.
    if (++m_tooLargeStrikes >= std::max<std::size_t>(1, m_policy.tooLargeTries)) {
        m_tooLargeRow = -1;
        m_tooLargeStrikes = 0;
        m_backoff.Reset();
        return {true, std::chrono::milliseconds(0)};
    }
    return {false, m_backoff.Next()};
}

}  // namespace services::analytics
