// The uploader in a page, where no thread may wait on the network: the same queue, batches and
// answers as the desktop's thread (Uploader.cpp), driven by the main loop's timers and the
// browser's fetch. One request is in flight at a time; the next attempt is a timer: at once after
// a delivery, after the batch delay for a short batch, after the backoff after a failure.
// Flush cannot block a page: it sends what is queued at once and says whether nothing was left.

#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/BatchRules.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/ServerAnswer.h"
#include "services/analytics/StoredAnswer.h"
#include "services/analytics/Uploader.h"

namespace services::analytics {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

double Seconds(milliseconds ms) {
    return double(ms.count()) / 1000.0;
}

std::string Describe(const HttpResult& result) {
    return result.transportError.empty() ? "HTTP " + std::to_string(result.status) : result.transportError;
}

std::vector<std::int64_t> RowIds(const std::vector<StoredEvent>& events) {
    std::vector<std::int64_t> ids;
    ids.reserve(events.size());
    for (const StoredEvent& e : events) ids.push_back(e.rowId);
    return ids;
}

}  // namespace

struct Uploader::PageLoop {
    Uploader& owner;
    EventQueue queue;
    BatchRules rules;
    long timer = 0;  // the pending attempt (emscripten timeout id), 0 when none
    Clock::time_point timerAt{};
    Clock::time_point retryAt{};
    bool waitedForMore = false;
    emscripten_fetch_t* inFlight = nullptr;
    std::string body;               // of the request in flight
    std::vector<StoredEvent> sent;  // the events in it

    PageLoop(Uploader& o, const UploadPolicy& policy) : owner(o), rules(policy, std::random_device{}()) {}

    // A timer or a fetch holds one of these; the loop outlives every callback it is waiting for.
    struct Token {
        std::shared_ptr<PageLoop> loop;
    };

    void Schedule(const std::shared_ptr<PageLoop>& self, milliseconds wait) {
        const Clock::time_point at = Clock::now() + wait;
        if (timer != 0) {
            if (timerAt <= at) return;
            emscripten_clear_timeout(timer);
        }
        timerAt = at;
        timer = emscripten_set_timeout(
            [](void* raw) {
                std::unique_ptr<Token> token(static_cast<Token*>(raw));
                token->loop->timer = 0;
                token->loop->Attempt(token->loop);
            },
            double(wait.count()), new Token{self});
    }

    void Attempt(const std::shared_ptr<PageLoop>& self);
    void Post(const std::shared_ptr<PageLoop>& self, const std::string& url);
    void Answered(const std::shared_ptr<PageLoop>& self, const HttpResult& result);
    milliseconds Apply(const HttpResult& result);
};

Uploader::Uploader(Config config, const std::atomic<bool>& logging)
    : m_config(std::move(config)), m_logging(logging) {}

Uploader::~Uploader() {
    Stop();
}

std::string Uploader::Redact(const std::string& text) const {
    // A service may echo the request back; the key must not reach a log line or the file.
    return RedactKey(text, m_config.apiKey);
}

void Uploader::Start() {
    auto loop = std::make_shared<PageLoop>(*this, m_config.policy);
    if (loop->queue.Open(m_config.queuePath) != EventQueue::OpenResult::Ok) {
        engine::Log::Error("analytics: the uploader cannot open {} ({}); upload is off for this run",
                           m_config.queuePath.string(), loop->queue.LastError());
        m_finished = true;
        return;
    }
    m_page = loop;
    m_page->Schedule(m_page, milliseconds(0));
}

void Uploader::Notify() {
    if (!m_page || m_stop || m_page->inFlight) return;
    m_page->Schedule(m_page, milliseconds(0));
}

bool Uploader::Flush(Clock::time_point) {
    if (!m_page || m_finished) return false;
    m_flushing = true;  // no more waiting for company
    if (!m_page->inFlight) m_page->Schedule(m_page, milliseconds(0));
    return !m_page->inFlight && m_page->queue.Count() == 0;
}

void Uploader::Stop() {
    m_stop = true;
    m_abort = true;
    if (!m_page) return;
    if (m_page->timer != 0) emscripten_clear_timeout(m_page->timer);
    m_page->timer = 0;
    // A request in flight is left to finish: its answer finds the loop stopped and is dropped, and
    // its batch stays queued for the next visit.
    m_page->inFlight = nullptr;
    m_page->queue.Close();
    m_page.reset();
    m_finished = true;
}

void Uploader::PageLoop::Attempt(const std::shared_ptr<PageLoop>& self) {
    Uploader& u = owner;
    if (u.m_stop || u.m_keyRefused || inFlight) return;
    const Clock::time_point now = Clock::now();
    if (now < retryAt) {
        Schedule(self, std::chrono::duration_cast<milliseconds>(retryAt - now) + milliseconds(1));
        return;
    }
    const UploadPolicy& policy = u.m_config.policy;
    const std::size_t limit = rules.Limit();
    std::optional<std::vector<StoredEvent>> batch = queue.Oldest(limit);
    if (!batch) {
        const milliseconds wait = rules.LocalFault();
        engine::Log::Error("analytics: cannot read the queue ({}); trying again in {:.2f} s",
                           queue.LastError(), Seconds(wait));
        retryAt = now + wait;
        Schedule(self, wait);
        return;
    }
    if (batch->empty()) {
        waitedForMore = false;  // idle until Notify
        return;
    }
    // A short batch waits a moment for company, so a burst of events costs one request.
    if (!waitedForMore && batch->size() < limit && policy.batchDelay.count() > 0 && !u.m_flushing) {
        waitedForMore = true;
        Schedule(self, policy.batchDelay);
        return;
    }
    waitedForMore = false;

    // Stored properties are parsed back so that a damaged row is caught here, set aside, and never
    // breaks the whole batch.
    nlohmann::ordered_json request;
    request["api_key"] = u.m_config.apiKey;
    nlohmann::ordered_json& events = request["events"] = nlohmann::ordered_json::array();
    sent.clear();
    std::vector<std::int64_t> damaged;
    for (StoredEvent& stored : *batch) {
        nlohmann::ordered_json properties =
            nlohmann::ordered_json::parse(stored.event.propertiesJson, nullptr, false);
        if (properties.is_discarded() || !properties.is_object()) {
            damaged.push_back(stored.rowId);
            continue;
        }
        events.push_back({{"event_type", stored.event.eventType},
                          {"device_id", u.m_config.deviceId},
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
            const milliseconds wait = rules.LocalFault();
            retryAt = now + wait;
            Schedule(self, wait);
            return;
        }
    }
    if (sent.empty()) {
        Schedule(self, milliseconds(0));
        return;
    }
    body = request.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (u.Logging()) engine::Log::Debug("analytics: sending {} events ({} bytes)", sent.size(), body.size());
    Post(self, u.m_config.url);
}

void Uploader::PageLoop::Post(const std::shared_ptr<PageLoop>& self, const std::string& url) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    static const char* const kHeaders[] = {"Content-Type", "application/json", "Accept", "application/json",
                                           nullptr};
    attr.requestHeaders = kHeaders;
    attr.requestData = body.data();
    attr.requestDataSize = body.size();
    attr.timeoutMSecs = unsigned(owner.m_config.policy.requestTimeout.count());
    attr.userData = new Token{self};
    auto done = [](emscripten_fetch_t* fetch) {
        std::unique_ptr<Token> token(static_cast<Token*>(fetch->userData));
        HttpResult result;
        result.status = long(fetch->status);
        if (fetch->data && fetch->numBytes > 0)
            result.body.assign(fetch->data,
                               std::size_t(std::min<std::uint64_t>(fetch->numBytes, kMaxAnswerBytes)));
        if (result.status == 0)
            result.transportError =
                std::string("no answer (") +
                (fetch->statusText[0] ? fetch->statusText : "network error, timeout or blocked") + ")";
        PageLoop& loop = *token->loop;
        const bool current = loop.inFlight == fetch;
        emscripten_fetch_close(fetch);
        if (!current) return;  // stopped meanwhile
        loop.inFlight = nullptr;
        loop.Answered(token->loop, result);
    };
    attr.onsuccess = done;
    attr.onerror = done;
    inFlight = emscripten_fetch(&attr, url.c_str());
}

void Uploader::PageLoop::Answered(const std::shared_ptr<PageLoop>& self, const HttpResult& result) {
    const milliseconds wait = Apply(result);
    if (owner.m_stop || owner.m_keyRefused) return;
    retryAt = wait.count() > 0 ? Clock::now() + wait : Clock::time_point{};
    Schedule(self, wait);
}

// The answer's meaning for the queue, as on the desktop (Uploader::Send): the batch rules decide
// sizes and waits; returns the wait before the next attempt.
milliseconds Uploader::PageLoop::Apply(const HttpResult& result) {
    Uploader& u = owner;
    const UploadPolicy& policy = u.m_config.policy;
    const ServerAnswer answer = ServerAnswer::Classify(result);
    // Redacted before the cut: a key running across the cut would otherwise leave its start behind.
    auto storedAnswer = [&] {
        return StoredAnswer(result.body, u.m_config.apiKey, policy.maxStoredAnswerBytes);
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
            if (!queue.Remove(RowIds(sent))) {
                // The service has them; sending them again is harmless (it drops repeated insert ids).
                engine::Log::Error("analytics: cannot delete delivered events ({})", queue.LastError());
                return rules.LocalFault();
            }
            if (u.Logging()) engine::Log::Debug("analytics: {} events delivered", sent.size());
            return milliseconds(0);
        }
        case ServerAnswer::Kind::TooLarge: {
            const BatchRules::TooLargeStep step =
                rules.TooLarge(sent.size(), sent.front().rowId, body.size());
            if (step.setAside) {
                engine::Log::Warning(
                    "analytics: the service keeps refusing event '{}' ({} bytes) as too large; it is kept "
                    "aside",
                    sent.front().event.eventType, body.size());
                return setAside(RowIds(sent));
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
                    "analytics: the service refused {} of {} events; they are kept aside, the rest are sent "
                    "again",
                    named.size(), sent.size());
                rules.Answered();
                return setAside(named);
            }
            // The answer names no event: halve until the culprit is alone.
            if (rules.RefusedUnnamed(sent.size())) return milliseconds(0);
            engine::Log::Warning("analytics: the service refused event '{}'; it is kept aside",
                                 sent.front().event.eventType);
            return setAside(RowIds(sent));
        }
        case ServerAnswer::Kind::KeyRefused: {
            u.m_keyRefused = true;
            engine::Log::Error(
                "analytics: the service refused the API key ({}); upload stops until the next visit and "
                "every "
                "event stays queued",
                Describe(result));
            return milliseconds(0);
        }
        case ServerAnswer::Kind::RetryLater:
            break;
    }
    const bool first = rules.Failures() == 0;
    const milliseconds wait = rules.RetryLater();
    if (first)
        engine::Log::Warning("analytics: upload failed ({}); trying again in {:.2f} s, events stay queued",
                             u.Redact(Describe(result)), Seconds(wait));
    else if (u.Logging())
        engine::Log::Debug("analytics: upload failed again ({}); attempt {} in {:.2f} s",
                           u.Redact(Describe(result)), rules.Failures() + 1, Seconds(wait));
    return wait;
}

}  // namespace services::analytics
