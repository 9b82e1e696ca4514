// The level generator: the saved layout's text, route and obstacle draws, the life of the layout
// across loads, the build into the scene and the enemy count.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using Levels::LevelGenerator;
using LevelIds = Levels::LevelGenerator::LevelIds;
using GameTest::StopOf;

namespace {

// ---- the saved text ----

TEST(LevelIdsJson, WritesTheCompactTextInMemberOrder) {
    // Each member holds its own mix of values, so a swapped or dropped member shows in the text.
    // In ObstacleIds a -1 stands for a stop that gets no obstacle, while 0 is a real template
    // index.
    LevelIds ids;
    ids.WayId = 12;
    ids.ObstacleIds = {-1, 0, 3, -1, 1};
    ids.EnvironmentIds = {2, 0, 1};
    ids.WindowIds = {true, false, false, true};
    const std::string text = ids.ToJson();
    // "Format" last: the ids index the scene's whole lists.
    EXPECT_EQ(
        text,
        R"({"WayId":12,"ObstacleIds":[-1,0,3,-1,1],"EnvironmentIds":[2,0,1],"WindowIds":[true,false,false,)"
        R"(true],"Format":2})");
    // An empty layout still writes its four members and the Format. That is what lets a reader
    // take text without "Format" as the older kind, as the next test checks.
    EXPECT_EQ(LevelIds{}.ToJson(),
              R"({"WayId":0,"ObstacleIds":[],"EnvironmentIds":[],"WindowIds":[],"Format":2})");
}

TEST(LevelIdsJson, ReadsMembersByNameAndKeepsDefaultsForMissingOnes) {
    LevelIds full;
    full.WayId = 7;
    full.ObstacleIds = {-1, 2};
    full.EnvironmentIds = {1};
    full.WindowIds = {false, true};
    // FromJson returns an optional, and comparing it with a plain LevelIds holds only when it has
    // a value, so this line checks that the text was accepted as well as what it held.
    EXPECT_EQ(LevelIds::FromJson(full.ToJson()), full);

    // An unknown member is skipped, the order differs from the one ToJson writes, and the two
    // lists that are absent come back empty.
    auto partial = LevelIds::FromJson(R"({"Extra":[1,2],"ObstacleIds":[4],"WayId":3})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->WayId, 3);
    EXPECT_EQ(partial->ObstacleIds, (std::vector<int>{4}));
    EXPECT_TRUE(partial->EnvironmentIds.empty());
    EXPECT_TRUE(partial->WindowIds.empty());
    EXPECT_EQ(partial->Format, LevelIds::kBandListsFormat) << "saved before \"Format\" was written";
    // Format is set by hand because text without it reads as kBandListsFormat, whereas a default
    // LevelIds writes Format 2.
    LevelIds empty;
    empty.Format = LevelIds::kBandListsFormat;
    EXPECT_EQ(LevelIds::FromJson("{}"), empty);
}

TEST(LevelIdsJson, RefusesTextThatIsNoLayout) {
    // The texts fail in three ways: they are not JSON, their top level is not an object, or a
    // member has the wrong type. Types are strict: 1.5 and "3" are no ids, 99999999999 does not
    // fit a 32-bit int, and a window must be true or false, not 1. A missing member is fine, but a
    // null one is refused.
    for (const char* text : {"", "nope", "[]", "null", "12", R"({"WayId":"3"})", R"({"WayId":1.5})",
                             R"({"WayId":99999999999})", R"({"ObstacleIds":[1,"a"]})", R"({"ObstacleIds":3})",
                             R"({"EnvironmentIds":[null]})", R"({"WindowIds":[1]})", R"({"WayId":null})"}) {
        std::string why;
        EXPECT_FALSE(LevelIds::FromJson(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

// ---- the generator in a scene ----

class LevelGeneratorTest : public ::testing::Test {
protected:
    /// Loads a flow level made with `options` at stored `level` (none stored when 0).
    void Load(int level, GameTest::FlowLevelOptions options = {}) {
        // With level 0 the key is left untouched, which is how the first-run test gets a store
        // without one.
        if (level > 0) engine::PlayerPrefs::SetInt("Level", level);
        // The options go into a member because the builder captures only this: a builder run after
        // this call has returned still finds them. The builder also refills flow, so Gen() and the
        // flow handles have to be read again after each load.
        opts = std::move(options);
        world.LoadLevel([this] { flow = GameTest::BuildFlowLevel(opts); });
    }
    /// Loads the same scene again, as a restart does.
    void Reload() {
        Levels::LevelManager::ReloadScene();
        // The tests read the rebuilt level as soon as Reload returns, so the frame after the
        // request is run here.
        world.Step();
    }
    LevelGenerator& Gen() { return *flow.generator; }
    std::string StoredIds() const { return engine::PlayerPrefs::GetString("Ids"); }
    // Counts the entries that carry a template: {-1, 0, 3, -1, 1} gives 3.
    static int Placed(const std::vector<int>& ids) {
        return static_cast<int>(std::count_if(ids.begin(), ids.end(), [](int id) { return id != -1; }));
    }
    // One record per load, with the layout's source ("generated" or "loaded") and its json. Tests
    // that load more than once look at back(), the latest load.
    std::vector<nlohmann::ordered_json> Layouts() const { return world.Trace("layout"); }

    // Declared first, so it is built before the flow handles and destroyed after them.
    GameTest::GameWorld world;
    GameTest::FlowLevelOptions opts;
    GameTest::FlowLevel flow;
};

TEST_F(LevelGeneratorTest, FirstRunCreatesTheKeysThenGeneratesAndSavesTheLayout) {
    Load(0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 1);
    EXPECT_EQ(Gen().Level(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelEnd"), 0);
    EXPECT_EQ(Gen().Ids().WayId, 0) << "level 1 plays route 0";
    EXPECT_EQ(StoredIds(), Gen().Ids().ToJson());
    EXPECT_EQ(Gen().Ids().ObstacleIds.size(), 2u) << "one entry per generation stop";
    EXPECT_EQ(Gen().Ids().EnvironmentIds.size(), 1u);
    EXPECT_EQ(Gen().Ids().WindowIds.size(), 2u);
    auto layouts = Layouts();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0]["source"], "generated");
    EXPECT_EQ(layouts[0]["json"], StoredIds());
}

TEST_F(LevelGeneratorTest, LevelsUpToTwentyPlayTheirOwnRoute) {
    for (int level : {1, 2, 13, 20}) {
        // LevelEnd 1 marks the stored layout as finished, so the load draws a new one. A load sets
        // it back to 0, so it has to be set again on each pass; otherwise level 2 would replay the
        // layout saved for level 1.
        engine::PlayerPrefs::SetInt("LevelEnd", 1);
        Load(level);
        EXPECT_EQ(Gen().Ids().WayId, level - 1) << "level " << level;
        EXPECT_EQ(Gen().WayNow(), flow.routes[static_cast<std::size_t>(level - 1)].Get());
    }
}

TEST_F(LevelGeneratorTest, LaterLevelsDrawFromTheSeventhToTheSecondLastRoute) {
    GameTest::FlowLevelOptions lean;  // only the route draw matters here
    lean.routes = 10;                 // routes 6, 7 and 8 can be drawn
    lean.stops = 1;
    lean.generationStops = {};
    lean.scenerySlots = 0;
    lean.windows = 0;
    std::vector<int> seen(10, 0);
    // The levels run from 21 to 27, all past the twenty that have their own route. If the three
    // routes are equally likely, the chance that 40 draws miss one of them is about 3 * (2/3)^40,
    // under one in a million.
    for (int i = 0; i < 40; ++i) {
        engine::PlayerPrefs::SetInt("LevelEnd", 1);
        Load(21 + i % 7, lean);
        ++seen[static_cast<std::size_t>(Gen().Ids().WayId)];
    }
    // The entries for routes 6 to 8 are copied from seen itself, so this compares only the zeros:
    // routes 0 to 5 and the last route, 9, must not come up. The loop below checks the other
    // three.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 0, seen[6], seen[7], seen[8], 0}));
    for (int r : {6, 7, 8}) EXPECT_GT(seen[static_cast<std::size_t>(r)], 0) << "route " << r;
}

// A band narrows the draw; the ids stay indices into the scene's whole lists, so a layout saved
// under one band is the same level when another band (a changed level number, new content)
// reads it.
TEST_F(LevelGeneratorTest, ABandNarrowsTheDrawAndTheSavedIdsMeanTheSameUnderAnyBand) {
    GameTest::FlowLevelOptions banded;
    banded.routes = 24;
    banded.templates = {false, false, false, false};
    banded.generator.drawnWays = {20, 9};
    banded.generator.drawnObstacles = {3, 1};
    std::set<int> routes, templates;
    for (int i = 0; i < 30; ++i) {
        engine::PlayerPrefs::SetInt("LevelEnd", 1);
        Load(31, banded);
        routes.insert(Gen().Ids().WayId);
        for (int id : Gen().Ids().ObstacleIds)
            if (id != -1) templates.insert(id);
    }
    EXPECT_EQ(routes, (std::set<int>{9, 20}));
    EXPECT_EQ(templates, (std::set<int>{1, 3}));

    // LevelEnd is 0 after the last load, so the loads below read this layout instead of drawing.
    // The other band holds only route 7 and template 0, neither of which the first band could
    // draw, so equal ids show that nothing was redrawn or mapped through the new band.
    const std::string saved = StoredIds();
    const LevelIds ids = Gen().Ids();
    GameTest::FlowLevelOptions otherBand = banded;
    otherBand.generator.drawnWays = {7};
    otherBand.generator.drawnObstacles = {0};
    Load(32, otherBand);
    EXPECT_EQ(Layouts().back()["source"], "loaded");
    EXPECT_EQ(Gen().Ids(), ids);
    EXPECT_EQ(StoredIds(), saved);
    GameTest::FlowLevelOptions noBand = banded;
    noBand.generator = {};
    Load(32, noBand);
    EXPECT_EQ(Gen().Ids(), ids);
}

// A layout the build before wrote (no "Format") indexes its band's lists: the first six routes,
// the band's, the last one; the band's templates. It is read so, and saved again in whole ids.
TEST_F(LevelGeneratorTest, ALayoutSavedWithBandIdsIsReadAgainstItsBandAndSavedInWholeIds) {
    GameTest::FlowLevelOptions banded;
    banded.routes = 24;
    banded.templates = {false, false, false, false};
    banded.generator.drawnWays = {20, 9};
    banded.generator.drawnObstacles = {3, 1};
    // The band's route list is 0 to 5, then 20 and 9, then the last route 23: nine entries. So a
    // stored 6 means 20, 7 means 9, 8 means 23, and 2 stays 2. In the template list {3, 1} a
    // stored 0 means 3 and 1 means 1, while -1 is no index and stays as it is.
    const struct {
        const char* stored;
        int way;
        std::vector<int> obstacles;
    } cases[] = {
        {R"({"WayId":6,"ObstacleIds":[1,-1]})", 20, {1, -1}},
        {R"({"WayId":7,"ObstacleIds":[0,0]})", 9, {3, 3}},
        {R"({"WayId":8,"ObstacleIds":[]})", 23, {}},  // the band's list ended with the last route
        {R"({"WayId":2,"ObstacleIds":[-1,1]})", 2, {-1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        engine::PlayerPrefs::SetString("Ids", c.stored);
        Load(31, banded);
        EXPECT_EQ(Layouts().back()["source"], "loaded");
        EXPECT_EQ(Gen().Ids().WayId, c.way);
        EXPECT_EQ(Gen().Ids().ObstacleIds, c.obstacles);
        EXPECT_EQ(StoredIds(), Gen().Ids().ToJson());
        // The new Format keeps the ids from being translated twice. Route 9, read as a band id on
        // the next load, would lie past the end of the nine-entry list and the layout would be
        // lost.
        EXPECT_EQ(Gen().Ids().Format, LevelIds::kWholeListsFormat);
    }
    // Ids beyond the band's lists were thrown away by the build that wrote them: still so.
    for (const char* stored : {R"({"WayId":9})", R"({"WayId":6,"ObstacleIds":[2]})"}) {
        // The nine routes have ids 0 to 8 and the two templates 0 and 1, so WayId 9 and obstacle 2
        // are each one past the end. One bad obstacle id is enough to drop the whole layout, even
        // though route id 6 is good.
        SCOPED_TRACE(stored);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        engine::PlayerPrefs::SetString("Ids", stored);
        Load(31, banded);
        EXPECT_EQ(Layouts().back()["source"], "generated");
    }
}

TEST_F(LevelGeneratorTest, ALevelBeyondTheScenesRoutesFallsBackWithALogLine) {
    GameTest::FlowLevelOptions few;
    few.routes = 3;
    // Level 9 has route 8 as its own, but the scene has only routes 0 to 2, so the last one is
    // played.
    Load(9, few);
    EXPECT_EQ(Gen().Ids().WayId, 2);
    EXPECT_TRUE(world.Log().Contains("wants route 8"));
    engine::PlayerPrefs::SetInt("LevelEnd", 1);
    // Level 25 would draw from route 6 upwards, which this scene lacks as well, so it also ends on
    // the last route. LevelEnd is set first so that this load generates and does not just read
    // back the layout of level 9.
    Load(25, few);
    EXPECT_EQ(Gen().Ids().WayId, 2);
}

TEST_F(LevelGeneratorTest, EveryGenerationStopDrawsAtFullChanceButAnUpStopRefusesARotatingTemplate) {
    GameTest::FlowLevelOptions o;
    o.stops = 5;
    o.generationStops = {0, 2, 4};
    o.templates = {true};  // every template needs rotating
    o.generator.percentObstacles = 1.0f;
    // The stop is marked inside the builder, since the generator draws during the load and a flag
    // set afterwards would come too late. Stop 2 is the second of the generation stops 0, 2 and 4,
    // hence the -1 in the middle of the result.
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        StopOf(*flow.routes[0], 2).IsUp = true;
    });
    EXPECT_EQ(Gen().Ids().ObstacleIds, (std::vector<int>{0, -1, 0}));
}

TEST_F(LevelGeneratorTest, EarlyLevelsTakeTheFirstDrawEvenWithoutObstacles) {
    GameTest::FlowLevelOptions o;
    // At zero chance no draw can reach the minimum of one obstacle. If level 3 were held to that
    // minimum, the generator would redraw until it gave up and log its passes; as it is within
    // startLevelCount, the first draw stands and the log has no such line.
    o.generator = {.startLevelCount = 5,
                   .percentObstacles = 0.0f,
                   .minObstacles = 1,
                   .maxObstacles = 2,
                   .drawnWays = {},
                   .drawnObstacles = {}};
    Load(3, o);
    EXPECT_EQ(Gen().Ids().ObstacleIds, (std::vector<int>{-1, -1}));
    EXPECT_FALSE(world.Log().Contains("passes"));
}

TEST_F(LevelGeneratorTest, LaterLevelsRedrawUntilTheObstacleCountFits) {
    GameTest::FlowLevelOptions o;
    o.stops = 8;
    o.generationStops = {0, 1, 2, 3, 4, 5, 6, 7};
    o.templates = {false, false, false};
    o.generator = {.startLevelCount = 5,
                   .percentObstacles = 0.5f,
                   .minObstacles = 2,
                   .maxObstacles = 3,
                   .drawnWays = {},
                   .drawnObstacles = {}};
    // Levels 6 to 15 all lie past startLevelCount. With eight stops at even chance, a single draw
    // has two or three obstacles in only 84 of 256 cases, about a third, so 30 loads in range
    // would be very unlikely without redrawing.
    for (int i = 0; i < 30; ++i) {
        engine::PlayerPrefs::SetInt("LevelEnd", 1);
        Load(6 + i % 10, o);
        const int placed = Placed(Gen().Ids().ObstacleIds);
        EXPECT_GE(placed, 2);
        EXPECT_LE(placed, 3);
        EXPECT_EQ(Gen().Ids().ObstacleIds.size(), 8u);
    }
}

TEST_F(LevelGeneratorTest, AnUnreachableCountGivesUpAndKeepsTheClosestDraw) {
    GameTest::FlowLevelOptions o;
    // Level 4 is past startLevelCount 0, so the minimum applies, but the route has only two
    // generation stops. Five can't be reached, and the search has to end by its pass limit.
    o.generator = {.startLevelCount = 0,
                   .percentObstacles = 0.5f,
                   .minObstacles = 5,
                   .maxObstacles = 6,
                   .drawnWays = {},
                   .drawnObstacles = {}};
    Load(4, o);
    EXPECT_EQ(Gen().Ids().ObstacleIds, (std::vector<int>{0, 0})) << "two placed is the closest to five";
    EXPECT_EQ(world.Log().Count("after 10000 passes"), 1);
}

TEST_F(LevelGeneratorTest, ARestartRebuildsTheSameLayoutWithoutDrawing) {
    GameTest::FlowLevelOptions o;
    o.generator.percentObstacles = 0.5f;
    o.scenerySlots = 2;
    o.windows = 4;
    Load(22, o);
    // The ids and the text are copied now, because the reload replaces the generator they came
    // from.
    const LevelIds first = Gen().Ids();
    const std::string text = StoredIds();
    // Asks Gen() on each call, so after a reload it describes the new route and not the old one.
    const auto positions = [&] {
        std::vector<bool> obstacleAt;
        for (const auto& stop : *Gen().WayNow()) obstacleAt.push_back(stop->IsObstacle());
        return obstacleAt;
    };
    const auto builtFirst = positions();

    // A copy of the random engine's state. A single draw would change that state, so equality
    // after the reload shows that none was made.
    const engine::RandomEngine before = engine::Random::Generator();
    Reload();
    EXPECT_TRUE(engine::Random::Generator() == before) << "a loaded layout draws nothing";
    EXPECT_EQ(Gen().Ids(), first);
    EXPECT_EQ(StoredIds(), text);
    EXPECT_EQ(positions(), builtFirst);
    EXPECT_EQ(Layouts().back()["source"], "loaded");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelEnd"), 0);

    // The same after the game was closed and started again, and after the level alone changed.
    world.Relaunch();
    // The saved layout wins over the level number: LevelEnd is still 0, so level 40 plays the
    // layout drawn for level 22, and only Level() changes.
    engine::PlayerPrefs::SetInt("Level", 40);
    world.Load();
    EXPECT_EQ(Gen().Ids(), first);
    EXPECT_EQ(Gen().Level(), 40);
}

TEST_F(LevelGeneratorTest, AWinMarksTheLayoutFinishedAndTheNextLoadGeneratesTheNextLevel) {
    Load(1);
    world.Step();
    // The win itself writes both keys. The reload then finds the layout finished, generates level
    // 2 on its own route 1, and clears LevelEnd so that a restart keeps the new layout.
    flow.manager->SetGameStatus(Levels::GameStatusType::Play);
    flow.manager->SetGameStatus(Levels::GameStatusType::Win);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelEnd"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 2);
    Reload();
    EXPECT_EQ(Gen().Ids().WayId, 1);
    EXPECT_EQ(Layouts().back()["source"], "generated");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelEnd"), 0);
}

TEST_F(LevelGeneratorTest, ASavedLayoutTheSceneCannotPlayIsReplacedByANewOne) {
    // Some of these do not parse; the others parse but name a route or template the scene lacks.
    // The value -1 is refused as a route although it is a valid obstacle entry, and -2 is refused
    // as an obstacle.
    for (const char* stored : {"", "not json", R"({"WayId":99})", R"({"WayId":-1})",
                               R"({"WayId":3,"ObstacleIds":[0,7]})", R"({"WayId":3,"ObstacleIds":[-2]})"}) {
        SCOPED_TRACE(stored);
        // Cleared on each pass so that the count of one below belongs to this load alone.
        world.Log().Clear();
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        engine::PlayerPrefs::SetString("Ids", stored);
        Load(4);
        EXPECT_EQ(world.Log().Count("saved layout"), 1);
        EXPECT_EQ(Gen().Ids().WayId, 3);
        EXPECT_EQ(Layouts().back()["source"], "generated");
        EXPECT_EQ(StoredIds(), Gen().Ids().ToJson());
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelEnd"), 0);
    }
}

TEST_F(LevelGeneratorTest, ALayoutOnARouteTheLevelIsNeverGivenIsPlayedAndSaysSo) {
    // The level number changed on its own (a damaged byte, the debug key): the stored layout is
    // kept until the next win, with a word.
    engine::PlayerPrefs::SetInt("LevelEnd", 0);
    // The scene has a route 9, so the layout can be played and is kept, though level 4's own route
    // is 3. Only a layout that cannot be played is replaced.
    engine::PlayerPrefs::SetString("Ids", R"({"WayId":9})");
    Load(4);
    EXPECT_EQ(Layouts().back()["source"], "loaded");
    EXPECT_EQ(Gen().Ids().WayId, 9);
    EXPECT_TRUE(world.Log().Contains("plays route 9, which level 4 is never given")) << world.Log().Text();
}

TEST_F(LevelGeneratorTest, AMissingSavedLayoutIsReplacedToo) {
    // LevelEnd 0 says there is an unfinished layout to load, but no "Ids" key exists. The
    // generator logs that and draws a new one for level 2.
    engine::PlayerPrefs::SetInt("LevelEnd", 0);
    Load(2);
    EXPECT_TRUE(world.Log().Contains("saved layout under \"Ids\" is missing"));
    EXPECT_EQ(Gen().Ids().WayId, 1);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("Ids"));
}

// ---- the build ----

TEST_F(LevelGeneratorTest, BuildsClonesFacingTheirStopAndCountsTheirEnemies) {
    GameTest::FlowLevelOptions o;
    o.templates = {false, true};
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        // Move-to points away from the stops, so the two facing rules differ.
        for (int i = 0; i < 4; ++i) StopOf(*flow.routes[0], i)._moveTo->SetLocalPosition({0, 0, -4});
        // Stored inside the builder, so the layout is in place before the generator looks for it.
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        engine::PlayerPrefs::SetString("Ids", R"({"WayId":0,"ObstacleIds":[0,1]})");
    });
    Levels::Way& way = *Gen().WayNow();
    ASSERT_EQ(way.Count(), 4);
    for (int i : {1, 3}) {
        Levels::WayPoint& stop = StopOf(way, i);
        ASSERT_TRUE(stop.IsObstacle()) << i;
        Levels::Obstacle& built = *stop.Obstacle();
        // Stops 1 and 3 take templates 0 and 1, which is i / 2 in whole numbers. The obstacle at
        // the stop must be a clone, not the template itself.
        EXPECT_NE(&built, flow.templates[static_cast<std::size_t>(i / 2)].Get());
        EXPECT_TRUE(built.gameObject().ActiveInHierarchy());
        EXPECT_EQ(built.transform().Parent(), nullptr);
        EXPECT_EQ(built.transform().Position(), stop.GeneratePoint()->Position());
        // Template 0 needs no rotating, so the clone at stop 1 faces the stop's Point(). Template
        // 1 does, so the clone at stop 3 faces the stop itself. Height is left out of the
        // direction, as the clones turn only on the level.
        engine::Vector3 target = (i == 1 ? stop.Point() : &stop.transform())->Position();
        engine::Vector3 expected = (target - built.transform().Position());
        expected.y = 0;
        EXPECT_LT(engine::Vector3::Distance(built.transform().Forward(), expected.Normalized()), 1e-4f) << i;
        for (auto& enemy : built.Enemies()) EXPECT_TRUE(enemy->gameObject().ActiveInHierarchy());
    }
    for (auto& t : flow.templates) EXPECT_FALSE(t->gameObject().ActiveSelf()) << "templates stay out of play";
    EXPECT_EQ(Gen().GetEnemyCount(), 4);
}

TEST_F(LevelGeneratorTest, APlacedObstacleTakesNoEntrySoLaterEntriesMoveUpAStop) {
    GameTest::FlowLevelOptions o;
    o.stops = 5;
    o.generationStops = {1, 3, 4};
    o.placedStops = {1};
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        // The walk goes over stops 1, 3 and 4. Stop 1 already has its obstacle and takes nothing,
        // stop 3 takes the 0, stop 4 takes the -1, and the last 0 is left over. Trimming then
        // leaves stops 0 to 3.
        engine::PlayerPrefs::SetString("Ids", R"({"WayId":0,"ObstacleIds":[0,-1,0]})");
    });
    Levels::Way& way = *Gen().WayNow();
    EXPECT_TRUE(StopOf(way, 1).Obstacle()->gameObject().ActiveSelf()) << "a placed obstacle is switched on";
    EXPECT_TRUE(StopOf(way, 3).IsObstacle()) << "stop 3 takes the entry drawn for stop 1";
    EXPECT_EQ(way.Count(), 4) << "stop 4 took -1 and is trimmed";
}

TEST_F(LevelGeneratorTest, AShortObstacleListEndsTheWalkAtTheFirstStopWithoutAnEntry) {
    GameTest::FlowLevelOptions o;
    o.stops = 5;
    o.generationStops = {1, 2};
    o.placedStops = {4};
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        // One entry for two generation stops: stop 1 takes it, and stop 2 finds the list used up.
        // The walk ends there, so the placed obstacle at stop 4 is not switched on either.
        engine::PlayerPrefs::SetString("Ids", R"({"WayId":0,"ObstacleIds":[0]})");
    });
    Levels::Way& way = *Gen().WayNow();
    EXPECT_TRUE(StopOf(way, 1).IsObstacle());
    EXPECT_FALSE(StopOf(way, 2).IsObstacle());
    EXPECT_FALSE(StopOf(way, 4).Obstacle()->gameObject().ActiveSelf())
        << "not reached: left as the scene has it";
}

TEST_F(LevelGeneratorTest, ARouteWithoutObstaclesEndsEmptyWithNoEnemies) {
    GameTest::FlowLevelOptions o;
    o.generator.percentObstacles = 0.0f;
    Load(1, o);
    // Stops after the last obstacle are trimmed, so with no obstacle at all none is left. Code
    // that walks the route has to cope with a count of 0.
    EXPECT_EQ(Gen().WayNow()->Count(), 0);
    EXPECT_EQ(Gen().GetEnemyCount(), 0);
}

TEST_F(LevelGeneratorTest, BuildsTheSavedSceneryAndWindows) {
    GameTest::FlowLevelOptions o;
    o.scenerySlots = 2;
    o.windows = 3;
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        // Scenery is treated more gently than routes and templates: the unknown variant 9 falls
        // back to variant 0 and the layout is kept, where an unknown route or template id would
        // have it replaced.
        engine::PlayerPrefs::SetString("Ids",
                                       R"({"WayId":0,"EnvironmentIds":[2,9],"WindowIds":[false,true]})");
    });
    auto& slots = flow.routes[0]->_environments;
    EXPECT_TRUE(slots[0]->_environments[2]->ActiveSelf());
    EXPECT_FALSE(slots[0]->_environments[0]->ActiveSelf());
    EXPECT_TRUE(slots[1]->_environments[0]->ActiveSelf()) << "an unknown variant shows the first";
    EXPECT_FALSE(flow.windows[0]->ActiveSelf());
    EXPECT_TRUE(flow.windows[1]->ActiveSelf());
    EXPECT_FALSE(flow.windows[2]->ActiveSelf()) << "no entry: left as the scene has it";
}

TEST_F(LevelGeneratorTest, ASavedLayoutWithEntriesTheGameNeverWritesIsPlayedAndSaysWhatIsOdd) {
    GameTest::FlowLevelOptions o;
    o.scenerySlots = 2;
    o.windows = 2;
    world.LoadLevel([&] {
        flow = GameTest::BuildFlowLevel(o);
        engine::PlayerPrefs::SetInt("LevelEnd", 0);
        // As a damaged file reads: one scenery entry too many, variant 9 and three windows for two.
        engine::PlayerPrefs::SetString(
            "Ids", R"({"WayId":0,"EnvironmentIds":[9,1,0],"WindowIds":[true,true,true]})");
    });
    EXPECT_EQ(Layouts().back()["source"], "loaded");
    // One line for each of the three oddities checked below. The entries that fit are still used:
    // slot 1 shows variant 1, and the surplus third entries have nothing to act on.
    EXPECT_EQ(world.Log().Count("saved layout"), 3) << world.Log().Text();
    EXPECT_TRUE(world.Log().Contains("3 scenery entries for the 2 scenery slots")) << world.Log().Text();
    EXPECT_TRUE(world.Log().Contains("scenery variant 9 of slot 0")) << world.Log().Text();
    EXPECT_TRUE(world.Log().Contains("3 window entries for the 2 windows")) << world.Log().Text();
    EXPECT_TRUE(flow.routes[0]->_environments[1]->_environments[1]->ActiveSelf());  // what is sound is built
    EXPECT_TRUE(flow.windows[1]->ActiveSelf());
}

TEST_F(LevelGeneratorTest, GeneratedWindowsAreShownAboutHalfTheTime) {
    GameTest::FlowLevelOptions o;
    o.windows = 20;
    int shown = 0;
    for (int i = 0; i < 10; ++i) {
        engine::PlayerPrefs::SetInt("LevelEnd", 1);
        Load(1, o);
        for (std::size_t w = 0; w < 20; ++w) {
            EXPECT_EQ(flow.windows[w]->ActiveSelf(), bool(Gen().Ids().WindowIds[w]));
            shown += Gen().Ids().WindowIds[w] ? 1 : 0;
        }
    }
    // Ten loads of 20 windows make 200 draws, so about 100 should be shown. At even chance the
    // standard deviation is about 7, which puts both bounds more than five deviations away and
    // makes a chance failure very rare.
    EXPECT_GT(shown, 60);
    EXPECT_LT(shown, 140);
}

// ---- enemy count and bullets ----

TEST_F(LevelGeneratorTest, TheEnemyCountOnlyGoesDownAndNeverBelowZero) {
    Load(1);
    ASSERT_EQ(Gen().GetEnemyCount(), 4);
    int called = 0;
    // The coroutine waits for the count to reach zero. Three decreases take it from 4 to 1, which
    // is the last enemy but not yet the end, so three more frames pass without a call.
    flow.manager->StartCoroutine(Gen().enemyCheck([&] { ++called; }));
    Gen().DecreaseEnemyCount();
    Gen().DecreaseEnemyCount();
    Gen().DecreaseEnemyCount();
    EXPECT_TRUE(Gen().IsLastEnemy());
    world.Step(3);
    EXPECT_EQ(called, 0);
    Gen().DecreaseEnemyCount();
    // At zero there is no last enemy any more: IsLastEnemy holds at a count of 1, not at 1 or
    // below.
    EXPECT_FALSE(Gen().IsLastEnemy());
    world.Step();
    EXPECT_EQ(called, 1);
    Gen().DecreaseEnemyCount();
    EXPECT_EQ(Gen().GetEnemyCount(), 0);
    world.Step(3);
    EXPECT_EQ(called, 1) << "once";

    // No frame is stepped here: with the count already at zero, the callback runs inside
    // StartCoroutine.
    flow.manager->StartCoroutine(Gen().enemyCheck([&] { ++called; }));
    EXPECT_EQ(called, 2) << "already at zero: at once";
}

TEST_F(LevelGeneratorTest, WithoutABulletTemplateTheGunGetsNothing) {
    Load(1);
    // The caller gets null and a log line, so it has to check before using the bullet.
    EXPECT_EQ(Gen().GetNewBullet(), nullptr);
    EXPECT_TRUE(world.Log().Contains("no bullet template"));
}

TEST_F(LevelGeneratorTest, WithoutRoutesNothingIsBuiltAndNothingBreaks) {
    GameTest::FlowLevelOptions o;
    o.routes = 0;
    Load(1, o);
    EXPECT_EQ(Gen().WayNow(), nullptr);
    EXPECT_EQ(Gen().GetEnemyCount(), 0);
    EXPECT_TRUE(world.Log().Contains("no routes"));
    // A few frames are run because the per-frame code also has to cope with a null route.
    world.Step(3);
}

}  // namespace
