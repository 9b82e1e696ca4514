/*
 * Turns the service's answer to one batch into changes to the event queue and the batch rules, and
 * into the wait before the next attempt. ApplyAnswer classifies the result and runs the matching
 * step of a short-lived AnswerStep. Delivered events are removed from the queue, refused ones are
 * set aside, and after other failures the batch stays queued to be sent again. When the queue
 * itself cannot be changed, the wait comes from the rules' LocalFault.
 */
#include "services/analytics/AnswerHandling.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "services/analytics/BatchRules.h"
#include "services/analytics/ServerAnswer.h"
#include "services/analytics/StoredAnswer.h"

namespace services::analytics {

namespace {

using std::chrono::milliseconds;

double Seconds(milliseconds ms) {
    return double(ms.count()) / 1000.0;
}

// A transport error takes the place of the status, which says nothing useful when no answer
// arrived.
std::string Describe(const HttpResult& result) {
    return result.transportError.empty() ? "HTTP " + std::to_string(result.status) : result.transportError;
}

// Applies one answer; each step returns the wait before the next attempt.
class AnswerStep {
public:
    // Keeps references to all three arguments, so it must not outlive the ApplyAnswer call.
    // `bytes` is the size of the whole request body, not of one event.
    AnswerStep(const AnswerContext& context, const BatchRequest& request, const HttpResult& result)
        : c(context), sent(request.events), bytes(request.body.size()), result(result) {}

    milliseconds Delivered() {
        // The failure count and the batch limit are both read before rules.Delivered, which may
        // change them; afterwards the messages could not compare old with new.
        if (c.rules.Failures() > 0)
            engine::Log::Info("analytics: upload works again after {} failed attempts", c.rules.Failures());
        const std::size_t before = c.rules.BatchLimit();
        c.rules.Delivered(sent.size());
        if (c.rules.BatchLimit() > before)
            engine::Log::Info("analytics: batches delivered again; they may hold {} events",
                              c.rules.BatchLimit());
        if (!c.queue.Remove(RowIds(sent))) {
            // The service has them; sending them again is harmless (it drops repeated insert ids).
            engine::Log::Error("analytics: cannot delete delivered events ({})", c.queue.LastError());
            return c.rules.LocalFault();
        }
        if (c.logging) engine::Log::Debug("analytics: {} events delivered", sent.size());
        return milliseconds(0);
    }

    milliseconds TooLarge() {
        // Reads the first event, so the batch must not be empty. The rules choose between setting
        // aside, repeating a single event and sending smaller batches.
        const BatchRules::TooLargeStep step = c.rules.TooLarge(sent.size(), sent.front().rowId, bytes);
        if (step.setAside) {
            engine::Log::Warning(
                "analytics: the service keeps refusing event '{}' ({} bytes) as too large; it is kept aside",
                sent.front().event.eventType, bytes);
            return SetAside(RowIds(sent));
        }
        // A single event cannot be split further, so it is sent again as it is until the rules
        // decide to set it aside.
        if (sent.size() == 1) {
            engine::Log::Info("analytics: event '{}' was refused as too large; trying again in {:.2f} s",
                              sent.front().event.eventType, Seconds(step.wait));
            return step.wait;
        }
        engine::Log::Info("analytics: a batch of {} events was too large; batches now hold at most {}",
                          sent.size(), c.rules.BatchLimit());
        return step.wait;
    }

    /// A 400 that names events; nullopt when none of them is in the batch (then the answer says
    /// nothing about ours and is a failure of the request).
    std::optional<milliseconds> Refused(const ServerAnswer& answer) {
        std::unordered_map<std::string, std::int64_t> byInsertId;
        for (const StoredEvent& e : sent) byInsertId.emplace(e.event.insertId, e.rowId);
        std::vector<std::int64_t> named;
        // Ids that are not in this batch are skipped, as are indexes past its end below, so an odd
        // answer cannot touch other rows.
        for (const std::string& id : answer.rejectedInsertIds)
            if (auto it = byInsertId.find(id); it != byInsertId.end()) named.push_back(it->second);
        for (std::size_t index : answer.rejectedIndexes)
            if (index < sent.size()) named.push_back(sent[index].rowId);
        // An event may be named both by id and by index, and unique removes only neighbours, hence
        // the sort. With rows 11, 12 and 13, the id of row 12 plus indexes 1 and 7 gives 12, 12
        // and then just 12.
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        if (named.empty()) return std::nullopt;
        engine::Log::Warning(
            "analytics: the service refused {} of {} events; they are kept aside, the rest are sent again",
            named.size(), sent.size());
        // Called only once an event of ours was matched; otherwise the caller goes to RetryLater,
        // which treats the answer as a failure.
        c.rules.Answered();
        return SetAside(named);
    }

    // Touches neither the queue nor the rules. The stop itself is signalled by the `true` that
    // ApplyAnswer returns.
    void KeyRefused() {
        engine::Log::Error(
            "analytics: the service refused the API key ({}); upload stops until {} and every event stays "
            "queued",
            Describe(result), c.keyRefusedUntil);
    }

    /// `unclear` says why an answer that arrived is still a failure; empty: the status or the
    /// transport error says it.
    milliseconds RetryLater(const std::string& unclear) {
        if (c.stopping) return milliseconds(0);  // the batch stays queued for the next run
        // Read before rules.RetryLater, which may change the count. Only the first failure in a
        // row gives a warning; later ones show up as debug lines, and only with logging on.
        const bool first = c.rules.Failures() == 0;
        const milliseconds wait = c.rules.RetryLater();
        // A service may echo the request back; the key must not reach a log line.
        const std::string what = unclear.empty() ? RedactKey(Describe(result), c.apiKey) : unclear;
        if (first)
            engine::Log::Warning(
                "analytics: upload failed ({}); trying again in {:.2f} s, events stay queued", what,
                Seconds(wait));
        else if (c.logging)
            engine::Log::Debug("analytics: upload failed again ({}); attempt {} in {:.2f} s", what,
                               c.rules.Failures() + 1, Seconds(wait));
        return wait;
    }

private:
    milliseconds SetAside(const std::vector<std::int64_t>& ids) {
        // Redacted before the cut: a key running across the cut would otherwise leave its start behind.
        const std::string kept = StoredAnswer(result.body, c.apiKey, c.policy.maxStoredAnswerBytes);
        // Success needs no wait, so the remaining events can go out at once. A failed write waits
        // like a failed delete in Delivered.
        if (c.queue.SetAside(ids, int(result.status), kept, c.policy.rejectedLimit)) return milliseconds(0);
        engine::Log::Error("analytics: cannot set refused events aside ({})", c.queue.LastError());
        return c.rules.LocalFault();
    }

    const AnswerContext& c;
    const std::vector<StoredEvent>& sent;
    std::size_t bytes;
    const HttpResult& result;
};

}  // namespace

AnswerEffect ApplyAnswer(const AnswerContext& context, const BatchRequest& request,
                         const HttpResult& result) {
    const ServerAnswer answer = ServerAnswer::Classify(result, request.events.size());
    AnswerStep step(context, request, result);
    switch (answer.kind) {
        case ServerAnswer::Kind::Delivered:
            return {step.Delivered()};
        case ServerAnswer::Kind::TooLarge:
            return {step.TooLarge()};
        case ServerAnswer::Kind::Refused:
            // Without a match the batch is kept and retried, with a reason of its own because the
            // status alone would not explain it.
            if (const std::optional<milliseconds> wait = step.Refused(answer)) return {*wait};
            return {step.RetryLater("HTTP 400 naming none of the batch's events")};
        case ServerAnswer::Kind::KeyRefused:
            step.KeyRefused();
            return {milliseconds(0), true};
        case ServerAnswer::Kind::RetryLater:
            break;
    }
    // An empty `unclear` makes RetryLater describe the result itself.
    return {step.RetryLater(answer.unclear)};
}

}  // namespace services::analytics
