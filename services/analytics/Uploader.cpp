/*
 * Runs a background loop that reads the oldest queued events, posts them and waits as the answer
 * demands. Notify, Flush and Stop change shared state under m_mutex and wake the loop through
 * m_wake; the loop reports back through m_settled. A generation counter ties the two sides
 * together: a flush bumps it and waits until the loop has settled that number or finished. The
 * loop releases the mutex around queue reads, checkpoints and requests, so callers do not wait on
 * disk or network.
 */
#include "services/analytics/Uploader.h"

#include <algorithm>
#include <optional>
#include <random>

#include "engine/core/Log.h"
#include "services/analytics/AnswerHandling.h"
#include "services/analytics/BatchRules.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/HttpPoster.h"

namespace services::analytics {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A minimum spacing, not a timer: it is looked at only after a wait has ended.
constexpr auto kIdleCheckpointEvery = std::chrono::seconds(10);

double Seconds(milliseconds ms) {
    return double(ms.count()) / 1000.0;
}

}  // namespace

Uploader::Uploader(Config config, const std::atomic<bool>& logging)
    : m_config(std::move(config)), m_logging(logging) {}

Uploader::~Uploader() {
    Stop();
}

void Uploader::Start() {
    // Done on the caller's thread before the new one starts, since Run builds its poster there.
    HttpPoster::GlobalInit();
    m_thread = std::thread([this] { Run(); });
}

void Uploader::Notify() {
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    m_wake.notify_one();
}

bool Uploader::Flush(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable() || m_finished) return false;
    m_flushing = true;
    m_deadline = deadline;
    // With the counter at 7 this waits for 8, so a pass that began at generation 7 cannot answer
    // for this flush.
    const std::uint64_t target = ++m_generation;
    m_wake.notify_one();
    bool settled =
        m_settled.wait_until(lock, deadline, [&] { return m_settledGeneration >= target || m_finished; });
    return settled && !m_finished && m_lastSettleDrained;
}

void Uploader::Stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the loop cannot miss it between testing its condition and going
        // to sleep.
        m_stop = true;
    }
    // Ends a transfer in progress; otherwise the join could last until the request timeout.
    m_abort = true;
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void Uploader::Settle(std::uint64_t generation, bool drained) {
    // Called with m_mutex held.
    m_settledGeneration = std::max(m_settledGeneration, generation);
    m_lastSettleDrained = drained;
    m_settled.notify_all();
}

void Uploader::Run() {
    EventQueue queue;
    if (queue.Open(m_config.queuePath) != EventQueue::OpenResult::Ok) {
        engine::Log::Error("analytics: the uploader cannot open {} ({}); upload is off for this run",
                           m_config.queuePath.string(), queue.LastError());
        std::lock_guard lock(m_mutex);
        // Releases a waiting Flush and makes later ones return false at once.
        m_finished = true;
        m_settled.notify_all();
        return;
    }
    HttpPoster poster(m_config.policy.connectTimeout, m_config.policy.requestTimeout, m_abort);
    BatchRules rules(m_config.policy, std::random_device{}());
    Clock::time_point retryAt{};
    bool waitedForMore = false;

    std::unique_lock lock(m_mutex);
    // The game thread leaves checkpoints to this connection. Deliveries commit here and so
    // checkpoint by themselves; while nothing can be delivered, the WAL still gets copied back
    // now and then so that it does not grow without end.
    Clock::time_point lastCheckpoint = Clock::now();
    auto checkpointWhileIdle = [&] {
        if (Clock::now() - lastCheckpoint < kIdleCheckpointEvery) return;
        lock.unlock();
        queue.Checkpoint();
        lock.lock();
        lastCheckpoint = Clock::now();
    };
    while (!m_stop) {
        // Taken before the queue is read: a Notify during the read changes m_generation, so the
        // wait on an empty batch returns at once instead of sleeping past the new events.
        const std::uint64_t generation = m_generation;
        auto changed = [&] { return m_stop || m_generation != generation; };
        if (m_keyRefused) {
            Settle(generation, false);
            m_wake.wait(lock, changed);
            checkpointWhileIdle();
            continue;
        }
        if (Clock::now() < retryAt) {
            // A flush that ends before the next attempt cannot be helped by waiting.
            if (m_flushing && retryAt > m_deadline) Settle(generation, false);
            // Notify and Flush end this wait early, but the retry time still holds: the next pass
            // comes back here until it is reached.
            m_wake.wait_until(lock, retryAt, changed);
            checkpointWhileIdle();
            continue;
        }

        const std::size_t limit = rules.Limit();
        lock.unlock();
        std::optional<std::vector<StoredEvent>> batch = queue.Oldest(limit);
        lock.lock();
        if (!batch) {
            milliseconds wait = rules.LocalFault();
            engine::Log::Error("analytics: cannot read the queue ({}); trying again in {:.2f} s",
                               queue.LastError(), Seconds(wait));
            retryAt = Clock::now() + wait;
            continue;
        }
        if (batch->empty()) {
            waitedForMore = false;
            Settle(generation, true);
            m_wake.wait(lock, changed);
            continue;
        }
        // A short batch waits a moment for company, so a burst of events costs one request.
        if (!waitedForMore && batch->size() < limit && m_config.policy.batchDelay.count() > 0 &&
            !m_flushing) {
            waitedForMore = true;
            // New events do not cut this wait short; only a stop or a flush does. With a limit of
            // 100 and 3 events queued, the next pass reads the queue again and sends what it
            // finds, even if that is still fewer than 100.
            m_wake.wait_for(lock, m_config.policy.batchDelay, [&] { return m_stop || m_flushing; });
            continue;
        }
        waitedForMore = false;
        lock.unlock();
        milliseconds wait = Send(queue, poster, rules, std::move(*batch));
        lock.lock();
        retryAt = wait.count() > 0 ? Clock::now() + wait : Clock::time_point{};
    }
    m_finished = true;
    m_settled.notify_all();
}

milliseconds Uploader::Send(EventQueue& queue, HttpPoster& poster, BatchRules& rules,
                            std::vector<StoredEvent> batch) {
    const UploadPolicy& policy = m_config.policy;
    const BatchRequest request =
        MakeBatchRequest(std::move(batch), m_config.apiKey, m_config.deviceId, queue, policy.rejectedLimit);
    if (request.localFault) return rules.LocalFault();
    if (request.events.empty()) return milliseconds(0);

    if (Logging())
        engine::Log::Debug("analytics: sending {} events ({} bytes)", request.events.size(),
                           request.body.size());
    const HttpResult result = poster.PostJson(m_config.url, request.body);
    // m_abort is read after the post, so the answer's handling learns of a stop that came during
    // the request.
    const AnswerContext context{queue,     rules,          policy,        m_config.apiKey,
                                Logging(), m_abort.load(), "the next run"};
    const AnswerEffect effect = ApplyAnswer(context, request, result);
    if (effect.keyRefused) m_keyRefused = true;
    return effect.wait;
}

}  // namespace services::analytics
