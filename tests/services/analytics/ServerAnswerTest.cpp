/*
 * Checks two pure pieces of the uploader without a network or a clock. Each case gives Classify a
 * status, a body and a transport error, together with the number of events sent, and expects one
 * verdict: delivered, too large, key refused, events refused or retry later. A second test reads
 * which events a refusal names, by insert id or by index. The last one pulls waits out of Backoff
 * and bounds them, since jitter makes the exact values unpredictable.
 */
#include "services/analytics/ServerAnswer.h"

#include <gtest/gtest.h>

#include "services/analytics/Backoff.h"

namespace services::analytics {
namespace {

using Kind = ServerAnswer::Kind;

TEST(ServerAnswer, ClassifiesEveryKindOfAnswer) {
    struct Case {
        long status;
        std::string body;
        std::string transportError;
        Kind kind;
        // Three events unless a row says otherwise, so an ingested count of 2 falls short and is
        // retried, while 3 or 5 confirms the batch.
        std::size_t sent = 3;
    };
    const std::vector<Case> cases = {
        {200, R"({"code":200,"events_ingested":3})", "", Kind::Delivered},
        {200, R"({"code":200,"events_ingested":5})", "", Kind::Delivered},
        {201, R"({"events_ingested":1})", "", Kind::Delivered, 1},
        // A success that does not confirm the batch is not a delivery.
        {200, R"({"code":200,"events_ingested":2})", "", Kind::RetryLater},
        {200, R"({"code":200})", "", Kind::RetryLater},
        {200, R"({"code":200,"events_ingested":"3"})", "", Kind::RetryLater},
        {200, R"({"code":200,"events_ingested":-3})", "", Kind::RetryLater},
        {200, R"({"code":200,"events_ingested":3.5})", "", Kind::RetryLater},
        {200, R"([3])", "", Kind::RetryLater},
        {200, "<html><body>OK</body></html>", "", Kind::RetryLater},
        {204, "", "", Kind::RetryLater},
        {413, "", "", Kind::TooLarge},
        {401, "", "", Kind::KeyRefused},
        {403, "", "", Kind::KeyRefused},
        {400, R"({"code":400,"error":"invalid_api_key"})", "", Kind::KeyRefused},
        {400, R"({"error":"invalid_events","rejected_insert_ids":["a"]})", "", Kind::Refused},
        {400, R"({"error":"invalid_events","rejected_indexes":[0]})", "", Kind::Refused},
        // A 400 that names no event says nothing about the events: a failed request.
        {400, "not json at all", "", Kind::RetryLater},
        {400, "<html><head><title>400 Bad Request</title></head></html>", "", Kind::RetryLater},
        {400, R"({"code":400,"error":"bad batch"})", "", Kind::RetryLater},
        {400, R"({"rejected_insert_ids":[],"rejected_indexes":["0"]})", "", Kind::RetryLater},
        {429, "", "", Kind::RetryLater},
        {500, "", "", Kind::RetryLater},
        {503, "", "", Kind::RetryLater},
        {408, "", "", Kind::RetryLater},
        {404, "", "", Kind::RetryLater},
        {302, "", "", Kind::RetryLater},
        {0, "", "Couldn't connect to server", Kind::RetryLater},
        {200, "", "Timeout was reached", Kind::RetryLater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body + c.transportError);
        const ServerAnswer answer = ServerAnswer::Classify({c.status, c.body, c.transportError}, c.sent);
        EXPECT_EQ(answer.kind, c.kind);
        // An answer that arrived but leaves the events unaccounted for says so, without its body.
        if (c.kind == Kind::RetryLater && c.transportError.empty() &&
            (c.status == 400 || c.status / 100 == 2))
            EXPECT_EQ(answer.unclear.rfind("HTTP " + std::to_string(c.status) + " ", 0), 0u)
                << answer.unclear;
        else
            EXPECT_EQ(answer.unclear, "");
    }
}

TEST(ServerAnswer, ReadsNamedEventsAndIgnoresJunkInThem) {
    // Entries of the wrong type are dropped one by one and the rest keep their order: 5 goes from
    // the ids, -1 and "3" from the indexes. One usable name is enough to make the answer a
    // refusal.
    ServerAnswer a = ServerAnswer::Classify(
        {400, R"({"rejected_insert_ids":["x", 5, "y"], "rejected_indexes":[2, -1, "3", 0]})", ""}, 3);
    EXPECT_EQ(a.kind, Kind::Refused);
    EXPECT_EQ(a.rejectedInsertIds, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a.rejectedIndexes, (std::vector<std::size_t>{2, 0}));
    // A bare string where a list belongs names nobody, so the 400 falls back to a retry.
    ServerAnswer wrongShape = ServerAnswer::Classify({400, R"({"rejected_insert_ids":"x"})", ""}, 3);
    EXPECT_TRUE(wrongShape.rejectedInsertIds.empty());
    EXPECT_EQ(wrongShape.kind, Kind::RetryLater);
}

TEST(Backoff, DoublesWithJitterUpToTheCapAndResets) {
    using std::chrono::milliseconds;
    Backoff backoff(milliseconds(1000), milliseconds(300000), 7);
    std::int64_t floor = 1000;
    // The wait lies between the doubled base and one and a half times it, both held to the cap.
    // Failure 0 gives 1000 to 1500 ms, failure 8 gives 256000 to 300000, and from failure 9 on
    // both bounds are 300000.
    for (int i = 0; i < 12; ++i) {
        std::int64_t wait = backoff.Next().count();
        std::int64_t expected = std::min<std::int64_t>(floor, 300000);
        EXPECT_GE(wait, expected) << "failure " << i;
        EXPECT_LE(wait, std::min<std::int64_t>(expected + expected / 2, 300000)) << "failure " << i;
        floor *= 2;
    }
    EXPECT_EQ(backoff.Next().count(), 300000);
    backoff.Reset();
    EXPECT_LE(backoff.Next().count(), 1500);
}

}  // namespace
}  // namespace services::analytics
