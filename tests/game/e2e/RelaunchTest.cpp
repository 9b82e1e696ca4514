// A returning player on level 21, where the route, the scenery and the windows are drawn at
// random, turns sound and vibration off in the settings panel, starts the level and fires; the
// game is killed while the bullet flies in slow motion. The next launch rebuilds the same layout
// from the store, keeps the switches, waits on the start screen at normal time, and the level is
// won with sound muted and no vibration. The analytics queue on disk holds both runs.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/Constants.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/Environment.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "services/analytics/AnalyticsClient.h"
#include "services/analytics/EventQueue.h"
#include "tests/game/e2e/Session.h"
#include "tests/game/support/ShootingKit.h"

namespace {

using E2e::GameStatusType;
using E2e::Keys;
using E2e::Layout;
using E2e::Session;

// What the built scene shows of the layout: the route holding the obstacle, its scenery variant
// and the windows.
std::string BuiltLayout(const Session& s) {
    std::string out;
    const auto& routes = s.level.flow.routes;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        Levels::Way* way = routes[r].Get();
        if (!way || way->Count() < 2) continue;
        Levels::Obstacle* obstacle = (*way)[1] ? (*way)[1]->Obstacle() : nullptr;
        if (!obstacle || !obstacle->gameObject().ActiveInHierarchy()) continue;
        out += "route " + std::to_string(r) + ", scenery";
        for (const auto& slot : way->_environments) {
            for (std::size_t v = 0; slot && v < slot->_environments.size(); ++v) {
                if (slot->_environments[v] && slot->_environments[v]->ActiveSelf())
                    out += " " + std::to_string(v);
            }
        }
    }
    out += ", windows";
    for (const auto& window : s.level.flow.windows) out += window && window->ActiveSelf() ? " on" : " off";
    return out;
}

int Vibrations(const Session& s) {
    return static_cast<int>(s.world.Trace("vibrate").size());
}

TEST(EndToEndRelaunch,
     KilledWhileTheBulletFliesTheGameRebuildsTheSameLayoutKeepsTheSwitchesAndTheLevelIsWon) {
    Session s;
    s.ReturningPlayer(21, 40);
    s.Launch();
    ASSERT_EQ(s.Layouts().back()["source"], "generated");
    const std::string layout = s.Layouts().back()["json"];
    const int route = s.level.flow.generator->Ids().WayId;
    EXPECT_GE(route, 6);  // levels above 20 draw from route 6 to the second last
    EXPECT_LE(route, 22);
    const std::string built = BuiltLayout(s);
    EXPECT_EQ(built.rfind("route " + std::to_string(route) + ",", 0), 0u) << built;

    // Sound and vibration off through the settings panel, which stops time while it is open.
    s.Tap(*s.level.settings.settingsBtn);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    s.Tap(*s.level.settings.soundBtn);
    s.Tap(*s.level.settings.vibrationBtn);
    s.Tap(*s.level.settings.settingsBtn);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    s.Tap(*s.level.screens.startBtn);
    ASSERT_EQ(s.Status(), GameStatusType::Play);
    s.WaitForTheHint();
    GameTest::QueuePress({Session::kGameAreaX, Session::kGameAreaY});
    s.Frame();
    ASSERT_TRUE(s.Until([&] { return s.FlyingBullet() && engine::Time::TimeScale() < 0.3f; }, 5.0));
    s.Seconds(0.5);
    const Keys midLevel{{"Level", "21"}, {"LevelEnd", "0"},     {"Ids", layout},        {"IsContinue", "0"},
                        {"Coins", "40"}, {"FirstSession", "0"}, {"AudioVolume", "0.0"}, {"VibrationIs", "0"}};
    EXPECT_EQ(s.StoredKeys(), midLevel);

    s.Relaunch();
    EXPECT_EQ(s.Layouts().back()["source"], "loaded");
    EXPECT_EQ(s.Layouts().back()["json"], layout);
    EXPECT_EQ(s.level.flow.generator->Ids().WayId, route);
    EXPECT_EQ(BuiltLayout(s), built);
    EXPECT_EQ(s.StoredKeys(), midLevel);
    EXPECT_EQ(s.Status(), GameStatusType::Start);
    EXPECT_TRUE(Session::Shown(s.level.screens.startUI));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    ASSERT_TRUE(Levels::AudioManager::Instance);
    EXPECT_FALSE(Levels::AudioManager::Instance->AudioIs());
    EXPECT_FALSE(Levels::AudioManager::Instance->IsVibration());
    EXPECT_EQ(s.level.settings.soundImage->GetSprite(), GameTest::SoundOffSprite());
    EXPECT_EQ(s.level.settings.vibrationImage->GetSprite(), GameTest::VibrationOffSprite());

    const int vibrationsBefore = Vibrations(s);
    s.Tap(*s.level.screens.startBtn);
    s.ShootSteered(Layout::FarChest());
    ASSERT_TRUE(s.Until([&] { return s.Status() == GameStatusType::Win; }, 10.0)) << s.Story();
    const int coins = s.KilledCoins();
    EXPECT_EQ(s.world.Trace("kill").size(), 2u);
    EXPECT_EQ(Vibrations(s), vibrationsBefore);  // two kills, no vibration
    const std::vector<std::string> sounds = {"shot 0.0", "win 0.0"};
    EXPECT_EQ(s.Sounds(), sounds);
    EXPECT_EQ(s.StoredKeys(), (Keys{{"Level", "22"},
                                    {"LevelEnd", "1"},
                                    {"Ids", layout},
                                    {"IsContinue", "0"},
                                    {"Coins", std::to_string(40 + coins)},
                                    {"FirstSession", "0"},
                                    {"AudioVolume", "0.0"},
                                    {"VibrationIs", "0"}}));

    const std::vector<std::string> expected = {"session_start", "level_started{level_id=21}", "session_start",
                                               "level_started{level_id=21}", "level_completed{level_id=21}"};
    EXPECT_EQ(s.GameEvents(), expected);
    EXPECT_EQ(s.CountEvents("banner_started"), 2);  // once a run

    // The queue file on disk holds the same events of both runs, each run under its own session.
    services::analytics::EventQueue queue;
    ASSERT_EQ(queue.Open(s.world.DataDir() / services::analytics::AnalyticsClient::kQueueFileName),
              services::analytics::EventQueue::OpenResult::Ok);
    const auto stored = queue.Oldest(1000);
    ASSERT_TRUE(stored.has_value());
    std::vector<std::string> names;
    std::set<std::int64_t> sessions;
    for (const auto& row : *stored) {
        const std::string& name = row.event.eventType;
        if (name.empty() || name[0] == '$' || name.rfind("banner_", 0) == 0) continue;
        names.push_back(name + (row.event.propertiesJson == "{}" ? "" : " " + row.event.propertiesJson));
        sessions.insert(row.event.sessionId);
    }
    const std::vector<std::string> onDisk = {"session_start", "level_started {\"level_id\":21}",
                                             "session_start", "level_started {\"level_id\":21}",
                                             "level_completed {\"level_id\":21}"};
    EXPECT_EQ(names, onDisk);
    EXPECT_EQ(sessions.size(), 2u);
}

}  // namespace
