// The answer rules every uploader shares: how 413s shrink batches and let them grow back, and
// when one event is given up on.

#include "services/analytics/BatchRules.h"

#include <gtest/gtest.h>

#include "services/analytics/StoredAnswer.h"

namespace services::analytics {
namespace {

using std::chrono::milliseconds;

UploadPolicy Policy() {
    UploadPolicy p;
    p.maxBatchEvents = 100;
    p.backoffBase = milliseconds(1000);
    p.backoffCap = milliseconds(300000);
    return p;
}

TEST(BatchRules, TooLargeBatchesHalveAndGrowBackAfterDeliveries) {
    BatchRules rules(Policy(), 1);
    EXPECT_EQ(rules.Limit(), 100u);
    for (std::size_t expected : {50u, 25u, 12u}) {
        BatchRules::TooLargeStep step = rules.TooLarge(rules.Limit(), 1, 3000);
        EXPECT_FALSE(step.setAside);
        EXPECT_EQ(step.wait.count(), 0) << "a smaller batch goes at once";
        EXPECT_EQ(rules.Limit(), expected);
    }
    rules.Delivered(5);  // a short batch says nothing about the limit
    rules.Delivered(12);
    rules.Delivered(12);
    EXPECT_EQ(rules.Limit(), 12u);
    rules.Delivered(12);
    EXPECT_EQ(rules.Limit(), 24u) << "three full deliveries in a row double it";
    for (int i = 0; i < 3 * 4; ++i) rules.Delivered(rules.Limit());
    EXPECT_EQ(rules.Limit(), 100u) << "never above the policy's batch size";
}

TEST(BatchRules, OneEventIsSetAsideOnlyAfterRepeated413sWithBackoff) {
    UploadPolicy policy = Policy();
    policy.tooLargeTries = 5;
    BatchRules rules(policy, 2);
    rules.TooLarge(2, 1, 600);
    ASSERT_EQ(rules.Limit(), 1u);
    std::int64_t lastWait = 0;
    for (int i = 1; i < 5; ++i) {
        BatchRules::TooLargeStep step = rules.TooLarge(1, 42, 300);
        EXPECT_FALSE(step.setAside) << "try " << i;
        EXPECT_GE(step.wait.count(), 1000 << (i - 1)) << "try " << i;
        EXPECT_GT(step.wait.count(), lastWait);
        lastWait = step.wait.count();
    }
    EXPECT_TRUE(rules.TooLarge(1, 42, 300).setAside);

    // Strikes belong to one event, and a delivery forgives them.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(rules.TooLarge(1, 7, 300).setAside);
    EXPECT_FALSE(rules.TooLarge(1, 8, 300).setAside) << "another event starts from nothing";
    rules.Delivered(1);
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(rules.TooLarge(1, 8, 300).setAside);

    // An event whose request is above the documented size can never fit: aside at once.
    BatchRules fresh(policy, 3);
    EXPECT_TRUE(fresh.TooLarge(1, 9, policy.maxEventBytes + 1).setAside);
}

TEST(StoredAnswer, TheKeyIsRedactedBeforeTheCutEvenAcrossIt) {
    const std::string key = "5f3c9a0e7b2d4c6e8f1a3b5c7d9e0f21";
    for (std::size_t before : {4096u - 31, 4096u - 16, 4096u - 1, 4096u, 10u}) {
        SCOPED_TRACE(before);
        const std::string body = std::string(before, 'x') + key + R"(","events":[]})";
        const std::string stored = StoredAnswer(body, key, 4096);
        EXPECT_LE(stored.size(), 4096u);
        // No start of the key of 4 characters or more is left anywhere.
        EXPECT_EQ(stored.find(key.substr(0, 4)), std::string::npos)
            << stored.substr(before > 8 ? before - 8 : 0);
    }
    EXPECT_EQ(StoredAnswer("a " + key + " b " + key, key, 100), "a [api key] b [api key]");
    EXPECT_EQ(StoredAnswer("no key", "", 3), "no ");
}

}  // namespace
}  // namespace services::analytics
