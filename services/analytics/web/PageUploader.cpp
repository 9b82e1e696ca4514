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

#include "engine/core/Log.h"
#include "services/analytics/AnswerHandling.h"
#include "services/analytics/BatchRules.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/Uploader.h"

namespace services::analytics {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

double Seconds(milliseconds ms) {
    return double(ms.count()) / 1000.0;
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
    BatchRequest request;  // the one in flight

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

    BatchRequest made = MakeBatchRequest(std::move(*batch), u.m_config.apiKey, u.m_config.deviceId, queue,
                                         policy.rejectedLimit);
    if (made.localFault) {
        const milliseconds wait = rules.LocalFault();
        retryAt = now + wait;
        Schedule(self, wait);
        return;
    }
    if (made.events.empty()) {
        Schedule(self, milliseconds(0));
        return;
    }
    request = std::move(made);
    if (u.Logging())
        engine::Log::Debug("analytics: sending {} events ({} bytes)", request.events.size(),
                           request.body.size());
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
    attr.requestData = request.body.data();
    attr.requestDataSize = request.body.size();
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

milliseconds Uploader::PageLoop::Apply(const HttpResult& result) {
    Uploader& u = owner;
    const AnswerContext context{queue,       rules, u.m_config.policy, u.m_config.apiKey,
                                u.Logging(), false, "the next visit"};
    const AnswerEffect effect = ApplyAnswer(context, request, result);
    if (effect.keyRefused) u.m_keyRefused = true;
    return effect.wait;
}

}  // namespace services::analytics
