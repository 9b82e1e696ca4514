/*
 * Feeds made-up HTTP results to ServerAnswer::Classify, with no network involved, and checks what
 * the uploader would be told to do with its batch. It also checks how the events named in a 400
 * body are read, and that Backoff's waits grow, stay under their cap and start over after a reset.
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
    };
    // The status alone doesn't decide: a 200 with a transport error is retried, and a 400 means a
    // refused key only when the body says so.
    const std::vector<Case> cases = {
        {200, R"({"code":200,"events_ingested":3})", "", Kind::Delivered},
        {204, "", "", Kind::Delivered},
        {413, "", "", Kind::TooLarge},
        {401, "", "", Kind::KeyRefused},
        {403, "", "", Kind::KeyRefused},
        {400, R"({"code":400,"error":"invalid_api_key"})", "", Kind::KeyRefused},
        {400, R"({"error":"invalid_events","rejected_insert_ids":["a"]})", "", Kind::Refused},
        {400, "not json at all", "", Kind::Refused},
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
        EXPECT_EQ(ServerAnswer::Classify({c.status, c.body, c.transportError}).kind, c.kind);
    }
}

TEST(ServerAnswer, ReadsNamedEventsAndIgnoresJunkInThem) {
    // Entries of the wrong type and the negative index are skipped. The rest keep the order of the
    // answer, so the indexes are 2, 0 and not sorted.
    ServerAnswer a = ServerAnswer::Classify(
        {400, R"({"rejected_insert_ids":["x", 5, "y"], "rejected_indexes":[2, -1, "3", 0]})", ""});
    EXPECT_EQ(a.kind, Kind::Refused);
    EXPECT_EQ(a.rejectedInsertIds, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a.rejectedIndexes, (std::vector<std::size_t>{2, 0}));
    ServerAnswer wrongShape = ServerAnswer::Classify({400, R"({"rejected_insert_ids":"x"})", ""});
    EXPECT_TRUE(wrongShape.rejectedInsertIds.empty());
}

TEST(Backoff, DoublesWithJitterUpToTheCapAndResets) {
    using std::chrono::milliseconds;
    Backoff backoff(milliseconds(1000), milliseconds(300000), 7);
    std::int64_t floor = 1000;
    for (int i = 0; i < 12; ++i) {
        std::int64_t wait = backoff.Next().count();
        std::int64_t expected = std::min<std::int64_t>(floor, 300000);
        // Each wait lies between the doubled base and one and a half times that, limited by the
        // cap. Failure 8 has a floor of 256000, and half as much again would be 384000, so its
        // upper bound is 300000.
        EXPECT_GE(wait, expected) << "failure " << i;
        EXPECT_LE(wait, std::min<std::int64_t>(expected + expected / 2, 300000)) << "failure " << i;
        floor *= 2;
    }
    EXPECT_EQ(backoff.Next().count(), 300000);
    backoff.Reset();
    // After a reset the first wait is again 1000 plus at most half of it.
    EXPECT_LE(backoff.Next().count(), 1500);
}

}  // namespace
}  // namespace services::analytics
