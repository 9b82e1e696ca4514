// What a content file may ask of a phone: each limit refused with its own message one past it,
// and a level at every limit at once still loads, plays and is won in the time a level takes.

#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "content/data/ContentLimits.h"
#include "tests/content/ShotBot.h"
#include "tests/content/data/AtTheLimits.h"

namespace ContentTest {
namespace {

using content::ContentLimits;
using nlohmann::json;

json ShippedDocument() {
    std::ifstream in(content::ContentLoader::DefaultPath());
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

/// `list` grown to `count` copies of its first element.
void Grow(json& list, std::size_t count) {
    const json first = list.at(0);
    while (list.size() < count) list.push_back(first);
}

TEST(ContentLimits, EachListOnePastItsLimitIsRefusedWithItsOwnMessage) {
    struct Case {
        const char* path;
        std::function<void(json&)> grow;
    };
    const json limits = AtTheLimits(ShippedDocument());
    const std::size_t obstacle = limits["obstacles"].size() - 1;
    const std::string o = "/obstacles/" + std::to_string(obstacle);
    const std::string r = "/routes/" + std::to_string(kLimitsRoute);
    const std::vector<Case> cases = {
        {"/enemies", [](json& x) { Grow(x["enemies"], ContentLimits::kMaxEnemiesPerObstacle + 1); }},
        {"/props", [](json& x) { Grow(x["props"], ContentLimits::kMaxPropsPerObstacle + 1); }},
        {"/cover", [](json& x) { Grow(x["cover"], ContentLimits::kMaxCoverPerObstacle + 1); }},
        {"/enemies/0/walk",
         [](json& x) { Grow(x["enemies"][0]["walk"], ContentLimits::kMaxWalkPoints + 1); }},
        {"/clear/path",
         [](json& x) {
             x["clear"] = {{"how", "steer"}, {"path", json::array()}};
             for (std::size_t i = 0; i <= ContentLimits::kMaxClearPathPoints; ++i)
                 x["clear"]["path"].push_back({0, 1, -double(i) * 0.1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        json doc = limits;
        c.grow(doc["obstacles"][obstacle]);
        engine::LogCapture log;
        content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
        ASSERT_FALSE(result.Ok());
        ASSERT_EQ(result.problems.size(), 1u) << result.Message();
        EXPECT_EQ(result.problems[0].path, o + c.path);
        EXPECT_NE(result.problems[0].problem.find("fit a phone"), std::string::npos) << result.Message();
    }
    for (auto [list, limit] : {std::pair{"stops", ContentLimits::kMaxStops},
                               {"scenery", ContentLimits::kMaxScenerySlots},
                               {"windows", ContentLimits::kMaxWindows},
                               {"decor", ContentLimits::kMaxDecor}}) {
        SCOPED_TRACE(list);
        json doc = limits;
        json& items = doc["routes"][kLimitsRoute][list];
        // Copies of the last item: for stops an empty run, which changes nothing else.
        const json last = items.back();
        items.push_back(last);
        content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
        ASSERT_FALSE(result.Ok());
        ASSERT_EQ(result.problems.size(), 1u) << result.Message();
        EXPECT_EQ(result.problems[0].path, r + "/" + list);
        EXPECT_NE(result.problems[0].problem.find("has " + std::to_string(limit + 1)), std::string::npos);
    }
    // Thousands of copies, as a runaway export would write them: refused, each list once.
    json doc = ShippedDocument();
    Grow(doc["routes"][0]["scenery"], 5000);
    Grow(doc["routes"][0]["decor"], 5000);
    Grow(doc["obstacles"][0]["enemies"], 100);
    content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.problems.size(), 3u) << result.Message();
}

TEST(ContentLimits, AFileTooLargeToBeContentIsRefusedBeforeItIsRead) {
    const auto file =
        std::filesystem::temp_directory_path() / ("slowshot-big-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(file);
        out << "[" << std::string(ContentLimits::kMaxFileBytes, ' ') << "]";
    }
    engine::LogCapture log;
    content::LoadResult result = content::ContentLoader::LoadFile(file);
    std::filesystem::remove(file);
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.Message().find("a content file holds at most"), std::string::npos) << result.Message();
}

TEST(ContentLimits, ALevelAtEveryLimitLoadsAndIsWonInTheTimeALevelTakes) {
    engine::LogCapture log;
    content::LoadResult loaded =
        content::ContentLoader::LoadJson(AtTheLimits(ShippedDocument()), "limits.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Message();
    auto data = std::make_shared<const content::ContentData>(std::move(*loaded.data));
    ContentWorld w(data, kLimitsRoute + 1);
    ASSERT_TRUE(w.Load());
    ShotBot bot(w);
    int frames = 0;
    bot.onFrame = [&] { ++frames; };
    std::vector<ShotBot::StopReport> reports;
    const bool won = bot.PlayLevel(reports);
    std::string story;
    for (const auto& r : reports)
        story += r.obstacle + ": " + std::to_string(r.killed) + "/" + std::to_string(r.enemies) + " killed" +
                 (r.problem.empty() ? "" : ", " + r.problem) + "\n";
    EXPECT_TRUE(won) << story;
    EXPECT_EQ(reports.size(), 3u) << story;
    // Three stops of the heaviest obstacle and a long run: well under a minute and a half of play
    // at 60 frames a second. A stall in the game's own logic (not the machine's speed) shows here.
    EXPECT_LT(frames, 90 * 60) << story;
    EXPECT_EQ(Errors(w.World().Log()), "") << story;
}

}  // namespace
}  // namespace ContentTest
