// The route model: stops, obstacles, scenery slots and the trim behind the last obstacle.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/Levels/Environment.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using GameTest::StopOf;

namespace {

// Tests on this fixture put routes together by hand and call them directly, so no generator draw
// stands between the setup and the result. The pointers they fill inside the builder are valid as
// long as that scene stays loaded.
class RouteModelTest : public ::testing::Test {
protected:
    /// Builds the scene `build` makes and runs its first frame.
    void Build(const std::function<void()>& build) {
        world.LoadLevel(build);
        world.Step();
    }
    GameTest::GameWorld world;
};

// `left` is the number of stops expected after the trim: the index of the last obstacle plus one,
// or 0 when there is none.
struct TrimCase {
    int stops;
    std::vector<int> obstacleStops;
    int left;
};

/// "Stops7ObstacleAt6", "Stops7ObstaclesAt2And4", "Stops7NoObstacle".
void PrintTo(const TrimCase& c, std::ostream* os) {
    // The text becomes part of the test's name, so it must keep to letters, digits and underscores
    // and differ from case to case. Obstacles at {2, 4} of 7 stops give "Stops7ObstaclesAt2And4".
    const std::vector<int>& at = c.obstacleStops;
    *os << "Stops" << c.stops << (at.empty() ? "NoObstacle" : at.size() == 1 ? "ObstacleAt" : "ObstaclesAt");
    for (std::size_t i = 0; i < at.size(); ++i) *os << (i ? "And" : "") << at[i];
}

class TrimTest : public RouteModelTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, DropsTheStopsBehindTheLastObstacle) {
    const TrimCase c = GetParam();
    Levels::Way* way = nullptr;
    std::vector<Levels::WayPoint*> stops;
    Build([&] {
        way = &GameTest::AddRoute("Route", c.stops);
        for (int i : c.obstacleStops) GameTest::AddPlacedObstacle(StopOf(*way, i));
        // Remembered before the trim, because the route cannot be asked afterwards for the stops
        // it dropped.
        for (int i = 0; i < c.stops; ++i) stops.push_back(&StopOf(*way, i));
    });
    way->ClearPointsFromEndToLastEnemy();
    // An assertion that ends the test, since the loop below would index past a route that came out
    // shorter.
    ASSERT_EQ(way->Count(), c.left);
    // Comparing addresses shows that the stops kept are the same objects in the same order.
    for (int i = 0; i < c.left; ++i) EXPECT_EQ((*way)[i], stops[static_cast<std::size_t>(i)]);
    // Forgotten by the route, still in the scene.
    for (auto* stop : stops) EXPECT_FALSE(stop->IsDestroyRequested());
}

// With obstacles at 2 and 4, stop 4 decides and stops 0 to 4 remain; the empty stop 3 between them
// is kept. An obstacle on the last stop drops nothing, one on stop 0 leaves one stop, none leaves
// none, and a route without stops stays empty.
INSTANTIATE_TEST_SUITE_P(Routes, TrimTest,
                         ::testing::Values(TrimCase{7, {2, 4}, 5}, TrimCase{7, {6}, 7}, TrimCase{7, {0}, 1},
                                           TrimCase{7, {}, 0}, TrimCase{0, {}, 0}),
                         ::testing::PrintToStringParamName());

TEST_F(RouteModelTest, AStopWhoseObstacleWasDestroyedCountsAsEmpty) {
    Levels::Way* way = nullptr;
    Levels::Obstacle* obstacle = nullptr;
    Build([&] {
        way = &GameTest::AddRoute("Route", 3);
        GameTest::AddPlacedObstacle(StopOf(*way, 0));
        obstacle = &GameTest::AddPlacedObstacle(StopOf(*way, 2));
    });
    engine::Object::Destroy(&obstacle->gameObject());
    // Destroy only requests the removal; it is carried out with the frame.
    world.Step();
    EXPECT_FALSE(StopOf(*way, 2).IsObstacle());
    way->ClearPointsFromEndToLastEnemy();
    // The destroyed obstacle no longer holds stop 2, so the one on stop 0 becomes the last and a
    // single stop remains.
    EXPECT_EQ(way->Count(), 1);
}

TEST_F(RouteModelTest, AnEmptyStopFallsBackToItsOwnPoints) {
    Levels::Way* way = nullptr;
    Build([&] { way = &GameTest::AddRoute("Route", 1); });
    Levels::WayPoint& stop = StopOf(*way, 0);
    EXPECT_FALSE(stop.IsObstacle());
    EXPECT_EQ(stop.LookAt(), stop._lookAt.Get());
    EXPECT_EQ(stop.Point(), stop._moveTo.Get());
    // Without an obstacle there is nobody to fight: the time is 0 and the enemies count as killed,
    // so an empty stop has nothing to wait for.
    EXPECT_EQ(stop.TimeToKill(), 0.0f);
    EXPECT_TRUE(stop.IsKillEnemies());
    EXPECT_EQ(stop.MoveLook(), nullptr) << "no player character in this scene";
    EXPECT_EQ(stop.NearObject(), nullptr);
    stop.KillPlayer();  // nothing to raise

    EXPECT_TRUE(stop.Enemies().empty());
}

TEST_F(RouteModelTest, AStopWithAnObstacleAnswersWithTheObstacle) {
    Levels::Way* way = nullptr;
    Levels::Obstacle* obstacle = nullptr;
    Build([&] {
        way = &GameTest::AddRoute("Route", 1);
        // The 2.5 given here is the time to kill, which the stop hands on below.
        obstacle = &GameTest::AddPlacedObstacle(StopOf(*way, 0), 2.5f, GameTest::TwoBareEnemies);
    });
    Levels::WayPoint& stop = StopOf(*way, 0);
    EXPECT_TRUE(stop.IsObstacle());
    EXPECT_EQ(stop.Obstacle(), obstacle);
    // With an obstacle present, the stop's own _lookAt no longer counts; the obstacle's shot point
    // takes its place.
    EXPECT_EQ(stop.LookAt(), obstacle->ShotPoint());
    EXPECT_EQ(stop.MoveLook(), obstacle->MoveLook());
    EXPECT_EQ(stop.TimeToKill(), 2.5f);
    ASSERT_EQ(stop.Enemies().size(), 2u);
    // Both sides must name the same enemy object, so the stop passes on the obstacle's enemies and
    // not copies of them.
    EXPECT_EQ(stop.Enemies()[1].Get(), obstacle->Enemies()[1].Get());
    EXPECT_FALSE(stop.IsKillEnemies());
}

TEST_F(RouteModelTest, IsKillEnemiesWhenNoEnemyIsAlive) {
    Levels::Obstacle* empty = nullptr;
    Levels::Obstacle* obstacle = nullptr;
    Build([&] {
        Levels::Way& way = GameTest::AddRoute("Route", 2);
        empty = &GameTest::AddPlacedObstacle(StopOf(way, 0));
        obstacle = &GameTest::AddPlacedObstacle(StopOf(way, 1), 1.0f, GameTest::TwoBareEnemies);
    });
    // No enemies at all also means that none is alive.
    EXPECT_TRUE(empty->IsKillEnemies());
    Players::Enemy* first = obstacle->Enemies()[0].Get();
    Players::Enemy* second = obstacle->Enemies()[1].Get();
    first->SetAlive(false);
    // One of the two is still alive, and one is enough to keep the obstacle unfinished.
    EXPECT_FALSE(obstacle->IsKillEnemies());
    // A destroyed enemy counts as dead.
    engine::Object::Destroy(&second->gameObject());
    world.Step();
    EXPECT_TRUE(obstacle->IsKillEnemies());
    obstacle->KillPlayer();  // no live enemy, nothing raised, nothing dereferenced
}

TEST_F(RouteModelTest, TheIndexerRefusesStopsOutsideTheRoute) {
    Levels::Way* way = nullptr;
    Build([&] { way = &GameTest::AddRoute("Route", 3); });
    EXPECT_NE((*way)[2], nullptr);
    // A route of three has indices 0 to 2. The first index past the end and a negative one both
    // give null with a log line, where unchecked access would read outside the list.
    EXPECT_EQ((*way)[3], nullptr);
    EXPECT_EQ((*way)[-1], nullptr);
    EXPECT_EQ(world.Log().Count("out of range"), 2);
    // At asks the same without a log line, for an index that may have run off the route.
    EXPECT_EQ(way->At(2), (*way)[2]);
    EXPECT_EQ(way->At(3), nullptr);
    EXPECT_EQ(way->At(-1), nullptr);
    // Still the two lines from the indexer: At gave null twice without adding any.
    EXPECT_EQ(world.Log().Count("out of range"), 2);
    int visited = 0;
    for (const auto& stop : *way) visited += stop ? 1 : 0;
    EXPECT_EQ(visited, 3);
}

TEST_F(RouteModelTest, SceneryShowsTheChosenVariantOrTheFirstForABadOne) {
    Levels::Environment* slot = nullptr;
    Levels::Environment* bare = nullptr;
    Build([&] {
        Levels::Way& way = GameTest::AddRoute("Route", 1);
        slot = &GameTest::AddScenery(way, 3);
        bare = &GameTest::AddScenery(way, 0);
    });
    auto active = [&] {
        std::vector<bool> out;
        for (auto& v : slot->_environments) out.push_back(v->ActiveSelf());
        return out;
    };
    slot->SelectEnvironment(1);
    EXPECT_EQ(active(), (std::vector<bool>{false, true, false}));
    // The slot has variants 0 to 2, so 5 falls back to variant 0. Variant 1 stays on from the call
    // before, because SelectEnvironment switches on its choice and does not switch off the others.
    slot->SelectEnvironment(5);
    EXPECT_EQ(active(), (std::vector<bool>{true, true, false}))
        << "beyond the variants: variant 0; others stay";
    // Switched off by hand for the same reason; otherwise variant 1 would still show in the next
    // result.
    for (auto& v : slot->_environments) v->SetActive(false);
    slot->SelectEnvironment(-2);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(world.Log().Count("is negative"), 1);

    // A slot without variants has nothing to draw from. It answers 0 and logs, so the list of
    // scenery entries keeps its place for this slot.
    EXPECT_EQ(bare->GenerateEnvironment(), 0);
    EXPECT_TRUE(world.Log().Contains("no scenery variants"));
}

TEST_F(RouteModelTest, GeneratedSceneryDrawsEachVariantOfEachSlot) {
    Levels::Way* way = nullptr;
    Build([&] {
        way = &GameTest::AddRoute("Route", 1);
        GameTest::AddScenery(*way, 3);
        GameTest::AddScenery(*way, 1);
    });
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        std::vector<int> ids = way->GenerateEnvironment();
        // One index per slot, in slot order. The assertions that follow guard the lookups into
        // `seen` and the variants.
        ASSERT_EQ(ids.size(), 2u);
        ASSERT_GE(ids[0], 0);
        ASSERT_LT(ids[0], 3);
        // A slot with a single variant can only give 0.
        EXPECT_EQ(ids[1], 0);
        ++seen[static_cast<std::size_t>(ids[0])];
        EXPECT_TRUE(way->_environments[0]->_environments[static_cast<std::size_t>(ids[0])]->ActiveSelf());
    }
    // 300 draws over three variants make about 100 each, with a standard deviation near 8, so 50
    // leaves ample room for chance.
    for (int n : seen) EXPECT_GT(n, 50);
}

TEST_F(RouteModelTest, SetEnvironmentsStopsAtTheShorterList) {
    Levels::Way* way = nullptr;
    Build([&] {
        way = &GameTest::AddRoute("Route", 1);
        for (int i = 0; i < 3; ++i) GameTest::AddScenery(*way, 2);
    });
    // One entry for three slots: slot 0 is set, and the other two are not touched and keep their
    // variants off.
    way->SetEnvironments({1});
    EXPECT_TRUE(way->_environments[0]->_environments[1]->ActiveSelf());
    for (int s = 1; s < 3; ++s)
        for (auto& v : way->_environments[static_cast<std::size_t>(s)]->_environments)
            EXPECT_FALSE(v->ActiveSelf());
    // Five entries for three slots: the last two have no slot and are ignored, while slot 2 still
    // gets its own.
    way->SetEnvironments({0, 1, 1, 1, 1});
    EXPECT_TRUE(way->_environments[2]->_environments[1]->ActiveSelf());
}

TEST_F(RouteModelTest, NearObjectIsTheEnemyNearestThePlayerFoundOnceAndKept) {
    Levels::Way* way = nullptr;
    Players::Player* player = nullptr;
    std::vector<Players::Enemy*> enemies;
    Build([&] {
        way = &GameTest::AddRoute("Route", 2);
        Levels::Obstacle& o = GameTest::AddPlacedObstacle(StopOf(*way, 0));
        o.transform().SetPosition({0, 0, 0});
        // Seen from the player at the origin, the distances are 9, 5 and 5, as 3 and 4 give 5. The
        // second and third enemy tie, and the one listed first wins.
        for (engine::Vector3 at :
             {engine::Vector3{0, 0, 9}, engine::Vector3{3, 0, 4}, engine::Vector3{-3, 0, 4}})
            enemies.push_back(&GameTest::AddBareEnemy(o, at));
        player = &GameTest::AddStandInPlayer({0, 0, 0});
    });
    Levels::WayPoint& stop = StopOf(*way, 0);
    for (auto* e : enemies) e->SetAlive(false);  // dead enemies still count
    EXPECT_EQ(stop.NearObject(), &enemies[1]->transform()) << "of two at the same distance, the first";
    // From here enemy 0 is 1 away and the kept enemy about 6.7, so a new search would give a
    // different answer.
    player->transform().SetPosition({0, 0, 10});
    EXPECT_EQ(stop.NearObject(), &enemies[1]->transform()) << "kept once found";
    EXPECT_EQ(StopOf(*way, 1).NearObject(), nullptr);

    engine::Object::Destroy(&enemies[1]->gameObject());
    world.Step();
    // The kept reference notices that its enemy is gone and the search runs again from the
    // player's present position, where enemy 0 at distance 1 is nearest.
    EXPECT_EQ(stop.NearObject(), &enemies[0]->transform()) << "looked for again once the kept one is gone";
    EXPECT_EQ(stop.MoveLook(), stop.Obstacle()->MoveLook());
    EXPECT_EQ(StopOf(*way, 1).MoveLook(), player->MoveLook()) << "an empty stop follows the player character";
}

}  // namespace
