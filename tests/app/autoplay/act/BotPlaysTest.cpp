// The bot plays whole levels of the end-to-end scene headless, through the input layer only:
// the clear policy wins with one steered bullet, the miss policy loses, the continue policy
// loses once on purpose, takes the rewarded continue and wins, the restart policy restarts
// through the interstitial and wins.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay/run/LevelHarness.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "tests/app/autoplay/FixtureLevels.h"
#include "tests/game/support/FullLevelKit.h"
#include "tests/game/support/ScreenKit.h"

namespace {

using app::autoplay::HarnessOptions;
using app::autoplay::HarnessResult;
using app::autoplay::Policy;

// Collects the trace while it lives.
struct TraceLog {
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> lines;
    int id;
    TraceLog() {
        id = engine::Trace::AddListener([this](const nlohmann::ordered_json& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
    }
    ~TraceLog() { engine::Trace::RemoveListener(id); }
    std::vector<nlohmann::ordered_json> Of(const std::string& type, const std::string& event = "") {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<nlohmann::ordered_json> out;
        for (const auto& l : lines) {
            if (l["type"] != type) continue;
            if (!event.empty() && (!l.contains("event") || l["event"] != event)) continue;
            out.push_back(l);
        }
        return out;
    }
    std::string Bot() {
        std::string s;
        for (const auto& l : Of("bot")) s += l.dump() + "\n";
        return s;
    }
};

HarnessOptions FullLevel(int level, Policy policy) {
    HarnessOptions o;
    o.registerScenes = [](engine::Engine& e, const std::filesystem::path& dataDir) {
        e.RegisterScene("Level", [dataDir] {
            GameTest::FullLevelOptions options;
            options.analytics = Managers::OfflineAnalytics(dataDir, "a headless autoplay run");
            GameTest::BuildFullLevel(options);
        });
    };
    o.scene = "Level";
    o.level = level;
    o.bot.policy = policy;
    o.bot.levels = 1;
    o.maxGameSeconds = 120.0;
    return o;
}

TEST(BotPlays, TheClearPolicyWinsAHeadlessLevelWithOneSteeredBulletThroughBothEnemies) {
    GameTest::ScopedAds ads(GameTest::ScopedAds::Network::Local);
    TraceLog trace;
    const HarnessResult r = app::autoplay::RunHeadless(FullLevel(3, Policy::Clear));
    ASSERT_EQ(r.levels.size(), 1u) << trace.Bot();
    const auto& level = r.levels[0];
    EXPECT_TRUE(level.cleared) << level.note << "\n" << trace.Bot();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(level.level, 3);
    EXPECT_EQ(level.shots, 1);
    EXPECT_EQ(level.stops, 1);
    EXPECT_EQ(level.enemies, 2);
    EXPECT_EQ(level.props, 1);
    EXPECT_GT(level.maxTurn, 1.0);
    // It pressed the start button, held the finger from the tap hint and lifted it.
    EXPECT_EQ(trace.Of("bot", "tap").front()["what"], "start");
    EXPECT_EQ(trace.Of("bot", "press").size(), 1u);
    EXPECT_EQ(trace.Of("kill").size(), 2u);
    // One tap on the start button, not a second before the first one's click landed.
    EXPECT_EQ(trace.Of("bot", "tap").size(), 1u);
}

TEST(BotPlays, ACurveRoundAWallClearsAStopNoStraightLineCan) {
    GameTest::ScopedAds ads(GameTest::ScopedAds::Network::Local);
    TraceLog trace;
    HarnessOptions options = FullLevel(AutoplayTest::kWalledLevel, Policy::Clear);
    options.registerScenes = &AutoplayTest::RegisterFixtureScenes;
    const HarnessResult r = app::autoplay::RunHeadless(options);
    ASSERT_EQ(r.levels.size(), 1u) << trace.Bot();
    EXPECT_TRUE(r.levels[0].cleared) << r.levels[0].note << "\n" << trace.Bot();
    EXPECT_GT(r.levels[0].maxTurn, 10.0);
    const auto plans = trace.Of("bot", "plan");
    ASSERT_FALSE(plans.empty());
    EXPECT_NE(plans.front()["plan"].get<std::string>().find("round"), std::string::npos) << trace.Bot();
}

TEST(BotPlays, TheMissPolicyFiresIntoTheSkyAndLoses) {
    GameTest::ScopedAds ads(GameTest::ScopedAds::Network::Local);
    TraceLog trace;
    const HarnessResult r = app::autoplay::RunHeadless(FullLevel(3, Policy::Miss));
    ASSERT_EQ(r.levels.size(), 1u) << trace.Bot();
    EXPECT_FALSE(r.levels[0].won);
    EXPECT_FALSE(r.levels[0].cleared);
    EXPECT_EQ(r.levels[0].losses, 1);
    EXPECT_EQ(r.levels[0].shots, 1);
    EXPECT_TRUE(trace.Of("kill").empty()) << trace.Bot();
    // Losing is what it meant to do.
    EXPECT_EQ(r.exitCode, 0);
}

TEST(BotPlays, TheContinuePolicyTakesTheRewardedContinueOnceThenClearsTheStop) {
    GameTest::ScopedAds ads(GameTest::ScopedAds::Network::Local);
    TraceLog trace;
    const HarnessResult r = app::autoplay::RunHeadless(FullLevel(3, Policy::Continue));
    ASSERT_EQ(r.levels.size(), 1u) << trace.Bot();
    const auto& level = r.levels[0];
    EXPECT_TRUE(level.won) << level.note << "\n" << trace.Bot();
    EXPECT_FALSE(level.cleared);  // not at the first try, by design
    EXPECT_EQ(level.losses, 1);
    EXPECT_EQ(level.continues, 1);
    EXPECT_EQ(level.restarts, 0);
    EXPECT_EQ(level.shots, 2);
    EXPECT_EQ(r.exitCode, 0);
    // The rewarded ad was closed once its reward had come.
    const auto taps = trace.Of("bot", "tap");
    bool closed = false;
    for (const auto& t : taps) {
        if (t["what"] == "rewarded close") closed = t["reward"] == true;
    }
    EXPECT_TRUE(closed) << trace.Bot();
}

TEST(BotPlays, TheRestartPolicyRestartsThroughTheInterstitialThenWinsAndPlaysTheNextLevel) {
    GameTest::ScopedAds ads(GameTest::ScopedAds::Network::Local);
    TraceLog trace;
    HarnessOptions options = FullLevel(3, Policy::Restart);
    options.bot.levels = 2;
    const HarnessResult r = app::autoplay::RunHeadless(options);
    ASSERT_EQ(r.levels.size(), 2u) << trace.Bot();
    EXPECT_EQ(r.levels[0].level, 3);
    EXPECT_TRUE(r.levels[0].won) << r.levels[0].note << "\n" << trace.Bot();
    EXPECT_EQ(r.levels[0].restarts, 1);
    EXPECT_EQ(r.levels[0].continues, 0);
    // The next level, through the next button (and its interstitial), missed once and won too.
    EXPECT_EQ(r.levels[1].level, 4);
    EXPECT_TRUE(r.levels[1].won) << r.levels[1].note;
    EXPECT_EQ(r.exitCode, 0);
    int closes = 0;
    for (const auto& t : trace.Of("bot", "tap")) closes += t["what"] == "interstitial close";
    EXPECT_GE(closes, 1) << trace.Bot();
}

}  // namespace
