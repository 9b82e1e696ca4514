// Every level the shipped content can make, built headless: levels 1 to 60 with a fixed seed.
// The generated ones (21 and up) are also played through by the shot bot, since their obstacles
// stand at stops the designers never saw them at.

#include <algorithm>

#include <gtest/gtest.h>

#include "content/behaviours/ActiveRoute.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/ObjectMovement/BezierFollow.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/SliderController.h"
#include "tests/content/ShotBot.h"

namespace ContentTest {
namespace {

class AnyLevel : public ::testing::TestWithParam<int> {};

TEST_P(AnyLevel, BuildsAndStartsWithoutAnError) {
    const int level = GetParam();
    ContentWorld w(level, /*seed=*/1234 + static_cast<std::uint64_t>(level));
    ASSERT_TRUE(w.Load());
    w.Frames(20);
    EXPECT_EQ(Errors(w.World().Log()), "") << "level " << level;

    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    ASSERT_NE(generator, nullptr);
    const int routes = static_cast<int>(w.Data().routes.size());
    // The played route's world is up, the others are not; the character stands at its start.
    auto* active = w.Engine().FindObjectOfType<content::ActiveRoute>();
    ASSERT_NE(active, nullptr);
    const int way = active->Played();
    const content::GeneratorBand band = w.Data().tuning.generator.For(level);
    if (level <= 20) {
        EXPECT_EQ(way, level - 1);
        EXPECT_EQ(generator->Ids().WayId, level - 1);
    } else if (band.routes.empty()) {
        EXPECT_TRUE(way >= 6 && way <= routes - 2) << "route " << way;
    } else {
        EXPECT_NE(std::find(band.routes.begin(), band.routes.end(), way), band.routes.end())
            << "route " << way;
    }
    EXPECT_GT(generator->GetEnemyCount(), 0) << "a level without enemies is won at once";

    // Every enemy stands, each with its own trigger, which the cover, the barrels beside it, its
    // own ragdoll and its neighbours have not set off.
    int standing = 0;
    for (Players::Enemy* enemy : w.Engine().FindObjectsOfType<Players::Enemy>()) {
        if (!enemy->gameObject().ActiveInHierarchy()) continue;
        ++standing;
        EXPECT_TRUE(enemy->Alive()) << enemy->Name();
        const auto* trigger = enemy->gameObject().GetComponent<engine::Collider>();
        EXPECT_TRUE(trigger && trigger->IsTrigger()) << enemy->Name() << " has no trigger of its own";
    }
    EXPECT_EQ(standing, generator->GetEnemyCount());
    EXPECT_FALSE(w.World().Log().Contains("jeeeez cry"));

    for (int i = 0; i < routes; ++i)
        EXPECT_EQ(active->decor[static_cast<std::size_t>(i)]->ActiveSelf(), i == way) << "route " << i;
    Levels::Way* played = generator->WayNow();
    ASSERT_NE(played, nullptr);
    ASSERT_GT(played->Count(), 0);
    Players::Player* player = Players::Player::Instance.Get();
    ASSERT_NE(player, nullptr);
    const float d =
        engine::Vector3::Distance(player->transform().Position(), (*played)[0]->Point()->Position());
    EXPECT_NEAR(d, active->runIn, 0.5f);

    // Exactly one progress bar is switched on (it shows with the in-play screen), with a marker per
    // stop with enemies.
    int stopsWithEnemies = 0;
    for (const auto& stop : *played) stopsWithEnemies += stop && !stop->Enemies().empty() ? 1 : 0;
    int shown = 0;
    for (auto* bar : w.Engine().FindObjectsOfType<SliderController>(/*includeInactive=*/true)) {
        if (!bar->gameObject().ActiveSelf()) continue;
        ++shown;
        EXPECT_EQ(static_cast<int>(bar->_image.size()), stopsWithEnemies);
    }
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels1To60, AnyLevel, ::testing::Range(1, 61),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// What a scene load builds for what is not played: obstacle templates stand as shells (their
// clones have the enemies), and a route's bird comes with its world, so only the played route has
// one, flying.
TEST(SceneLoad, TemplatesAreShellsAndOnlyThePlayedRouteHasItsWorld) {
    ContentWorld w(21, /*seed=*/1255);
    ASSERT_TRUE(w.Load());
    w.Frames(3);
    auto* active = w.Engine().FindObjectOfType<content::ActiveRoute>();
    ASSERT_NE(active, nullptr);
    ASSERT_GE(active->Played(), 0);
    const engine::GameObject& playedWorld = *active->decor[static_cast<std::size_t>(active->Played())];

    int templates = 0;
    for (auto* obstacle : w.Engine().FindObjectsOfType<Levels::Obstacle>(/*includeInactive=*/true)) {
        engine::GameObject& go = obstacle->gameObject();
        if (go.ActiveSelf() || !go.SourcePrefab()) continue;  // placed shells and clones in play
        ++templates;
        EXPECT_TRUE(go.GetComponentsInChildren<Players::Enemy>(/*includeInactive=*/true).empty())
            << go.Name();
    }
    EXPECT_EQ(templates, static_cast<int>(w.Data().obstacles.size()));
    EXPECT_GT(w.Engine().FindObjectsOfType<Players::Enemy>().size(), 0u);

    const auto birds = w.Engine().FindObjectsOfType<ObjectMovement::BezierFollow>(/*includeInactive=*/true);
    ASSERT_EQ(birds.size(), 1u);
    EXPECT_TRUE(birds[0]->transform().IsChildOf(playedWorld.transform()));
    EXPECT_TRUE(birds[0]->IsActiveAndEnabled());
}

class GeneratedLevel : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedLevel, TheShotBotWinsIt) {
    const int level = GetParam();
    ContentWorld w(level, /*seed=*/1234 + static_cast<std::uint64_t>(level));
    ASSERT_TRUE(w.Load());
    ShotBot bot(w);
    std::vector<ShotBot::StopReport> reports;
    const bool won = bot.PlayLevel(reports);
    std::string story = "layout " + Levels::LevelGenerator::Instance->Ids().ToJson() + "\n";
    for (const auto& r : reports)
        story += "stop " + std::to_string(r.stop) + " (" + r.obstacle + "): " + std::to_string(r.killed) +
                 "/" + std::to_string(r.enemies) + (r.problem.empty() ? "" : ", " + r.problem) + "\n";
    EXPECT_TRUE(won) << story;
    EXPECT_EQ(Errors(w.World().Log()), "") << story;
}

INSTANTIATE_TEST_SUITE_P(Levels21To60, GeneratedLevel, ::testing::Range(21, 61),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ContentTest
