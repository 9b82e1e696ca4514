#include "services/analytics/Uploader.h"

#include <algorithm>
#include <optional>
#include <random>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/BatchRules.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/HttpPoster.h"
#include "services/analytics/ServerAnswer.h"
#include "services/analytics/StoredAnswer.h"

namespace services::analytics {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kIdleCheckpointEvery = std::chrono::seconds(10);

double Seconds(milliseconds ms) {
    return double(ms.count()) / 1000.0;
}

std::string Describe(const HttpResult& result) {
    return result.transportError.empty() ? "HTTP " + std::to_string(result.status) : result.transportError;
}

}  // namespace

Uploader::Uploader(Config config, const std::atomic<bool>& logging)
    : m_config(std::move(config)), m_logging(logging) {}

Uploader::~Uploader() {
    Stop();
}

void Uploader::Start() {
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
    const std::uint64_t target = ++m_generation;
    m_wake.notify_one();
    bool settled =
        m_settled.wait_until(lock, deadline, [&] { return m_settledGeneration >= target || m_finished; });
    return settled && !m_finished && m_lastSettleDrained;
}

void Uploader::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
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

std::string Uploader::Redact(const std::string& text) const {
    // A service may echo the request back; the key must not reach a log line or the file.
    return RedactKey(text, m_config.apiKey);
}

void Uploader::Run() {
    EventQueue queue;
    if (queue.Open(m_config.queuePath) != EventQueue::OpenResult::Ok) {
        engine::Log::Error("analytics: the uploader cannot open {} ({}); upload is off for this run",
                           m_config.queuePath.string(), queue.LastError());
        std::lock_guard lock(m_mutex);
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

    // The body: stored properties are parsed back so that a damaged row is caught here, set aside,
    // and never breaks the whole batch.
    nlohmann::ordered_json body;
    body["api_key"] = m_config.apiKey;
    nlohmann::ordered_json& events = body["events"] = nlohmann::ordered_json::array();
    std::vector<StoredEvent> sent;
    std::vector<std::int64_t> damaged;
    for (StoredEvent& stored : batch) {
        nlohmann::ordered_json properties =
            nlohmann::ordered_json::parse(stored.event.propertiesJson, nullptr, false);
        if (properties.is_discarded() || !properties.is_object()) {
            damaged.push_back(stored.rowId);
            continue;
        }
        events.push_back({{"event_type", stored.event.eventType},
                          {"device_id", m_config.deviceId},
                          {"session_id", stored.event.sessionId},
                          {"time", stored.event.timeMs},
                          {"insert_id", stored.event.insertId},
                          {"event_properties", std::move(properties)}});
        sent.push_back(std::move(stored));
    }
    if (!damaged.empty()) {
        engine::Log::Warning("analytics: {} stored events have unreadable properties; they are kept aside",
                             damaged.size());
        if (!queue.SetAside(damaged, 0, "stored properties are not a JSON object", policy.rejectedLimit)) {
            engine::Log::Error("analytics: cannot set damaged events aside ({})", queue.LastError());
            return rules.LocalFault();
        }
    }
    if (sent.empty()) return milliseconds(0);

    const std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (Logging()) engine::Log::Debug("analytics: sending {} events ({} bytes)", sent.size(), text.size());
    const HttpResult result = poster.PostJson(m_config.url, text);
    const ServerAnswer answer = ServerAnswer::Classify(result);

    auto rowIds = [](const std::vector<StoredEvent>& events) {
        std::vector<std::int64_t> ids;
        ids.reserve(events.size());
        for (const StoredEvent& e : events) ids.push_back(e.rowId);
        return ids;
    };
    // Redacted before the cut: a key running across the cut would otherwise leave its start behind.
    auto storedAnswer = [&] {
        return StoredAnswer(result.body, m_config.apiKey, policy.maxStoredAnswerBytes);
    };
    auto setAside = [&](const std::vector<std::int64_t>& ids) {
        if (queue.SetAside(ids, int(result.status), storedAnswer(), policy.rejectedLimit))
            return milliseconds(0);
        engine::Log::Error("analytics: cannot set refused events aside ({})", queue.LastError());
        return rules.LocalFault();
    };

    switch (answer.kind) {
        case ServerAnswer::Kind::Delivered: {
            if (rules.Failures() > 0)
                engine::Log::Info("analytics: upload works again after {} failed attempts", rules.Failures());
            const std::size_t before = rules.BatchLimit();
            rules.Delivered(sent.size());
            if (rules.BatchLimit() > before)
                engine::Log::Info("analytics: batches delivered again; they may hold {} events",
                                  rules.BatchLimit());
            if (!queue.Remove(rowIds(sent))) {
                // The service has them; sending them again is harmless (it drops repeated insert ids).
                engine::Log::Error("analytics: cannot delete delivered events ({})", queue.LastError());
                return rules.LocalFault();
            }
            if (Logging()) engine::Log::Debug("analytics: {} events delivered", sent.size());
            return milliseconds(0);
        }
        case ServerAnswer::Kind::TooLarge: {
            const BatchRules::TooLargeStep step =
                rules.TooLarge(sent.size(), sent.front().rowId, text.size());
            if (step.setAside) {
                engine::Log::Warning(
                    "analytics: the service keeps refusing event '{}' ({} bytes) as too large; it is kept "
                    "aside",
                    sent.front().event.eventType, text.size());
                return setAside(rowIds(sent));
            }
            if (sent.size() == 1) {
                engine::Log::Info("analytics: event '{}' was refused as too large; trying again in {:.2f} s",
                                  sent.front().event.eventType, Seconds(step.wait));
                return step.wait;
            }
            engine::Log::Info("analytics: a batch of {} events was too large; batches now hold at most {}",
                              sent.size(), rules.BatchLimit());
            return step.wait;
        }
        case ServerAnswer::Kind::Refused: {
            std::unordered_map<std::string, std::int64_t> byInsertId;
            for (const StoredEvent& e : sent) byInsertId.emplace(e.event.insertId, e.rowId);
            std::vector<std::int64_t> named;
            for (const std::string& id : answer.rejectedInsertIds)
                if (auto it = byInsertId.find(id); it != byInsertId.end()) named.push_back(it->second);
            for (std::size_t index : answer.rejectedIndexes)
                if (index < sent.size()) named.push_back(sent[index].rowId);
            std::sort(named.begin(), named.end());
            named.erase(std::unique(named.begin(), named.end()), named.end());
            if (!named.empty()) {
                engine::Log::Warning(
                    "analytics: the service refused {} of {} events; they are kept aside, the rest "
                    "are sent again",
                    named.size(), sent.size());
                rules.Answered();
                return setAside(named);
            }
            if (rules.RefusedUnnamed(sent.size())) {
                // The answer names no event: halve until the culprit is alone.
                if (Logging())
                    engine::Log::Debug(
                        "analytics: a batch of {} was refused without naming events; trying {}", sent.size(),
                        rules.Limit());
                return milliseconds(0);
            }
            engine::Log::Warning("analytics: the service refused event '{}'; it is kept aside",
                                 sent.front().event.eventType);
            return setAside(rowIds(sent));
        }
        case ServerAnswer::Kind::KeyRefused: {
            m_keyRefused = true;
            engine::Log::Error(
                "analytics: the service refused the API key ({}); upload stops until the next run and "
                "every event stays queued",
                Describe(result));
            return milliseconds(0);
        }
        case ServerAnswer::Kind::RetryLater:
            break;
    }
    if (m_abort) return milliseconds(0);  // stopping: the batch stays queued for the next run
    const bool first = rules.Failures() == 0;
    milliseconds wait = rules.RetryLater();
    if (first)
        engine::Log::Warning("analytics: upload failed ({}); trying again in {:.2f} s, events stay queued",
                             Redact(Describe(result)), Seconds(wait));
    else if (Logging())
        engine::Log::Debug("analytics: upload failed again ({}); attempt {} in {:.2f} s",
                           Redact(Describe(result)), rules.Failures() + 1, Seconds(wait));
    return wait;
}

}  // namespace services::analytics
