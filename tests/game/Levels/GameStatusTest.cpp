// The level's status machine, level number, continue flag and the analytics it sends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Body.h"
#include "game/Players/Player.h"
#include "game/UI/UIManager.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using Levels::GameStatusType;
using Levels::LevelManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

/// Records every status change with the status GameStatus still reads inside the handler.
class StatusRecorder : public engine::Component {
public:
    // For a change from Start to Play, to holds Play and seenFrom holds Start.
    struct Change {
        GameStatusType to;
        GameStatusType seenFrom;
    };
    std::vector<Change> changes;
    // Subscribes through Instance, so a scene with a recorder also needs a LevelManager.
    void Start() override { LevelManager::Instance->ChangeGameStatus.Add(this, &StatusRecorder::On); }
    void On(GameStatusType s) { changes.push_back({s, LevelManager::Instance->GameStatus()}); }
};

class GameStatusTest : public ::testing::Test {
protected:
    /// A level scene with the analytics and level managers and a recorder, at stored `level`
    /// (none stored when negative), after its first frame.
    void Load(int level) {
        // Stored before the scene is built, since the manager reads its level when it starts.
        if (level >= 0) engine::PlayerPrefs::SetInt("Level", level);
        world.LoadLevel([this] {
            GameTest::AddAmplitudeManager();
            GameTest::AddLevelManager();
            recorder = &engine::GameObject::Create("Recorder").AddComponent<StatusRecorder>();
        });
        // Lets the first frame pass, after which a set continue flag would already have been used
        // up; tests of that flag build their scene themselves.
        world.Step();
    }
    // Looked up on each call, so it follows Instance when a reload replaces the manager.
    LevelManager& Manager() { return *LevelManager::Instance; }
    /// Analytics events of the level (the session events left out).
    std::vector<std::string> LevelEvents() const {
        std::vector<std::string> out;
        for (auto& e : world.Events())
            if (e.rfind("session_", 0) != 0) out.push_back(e);
        return out;
    }

    GameTest::GameWorld world;
    // Owned by the scene and valid until the next load; set by the tests that add a recorder.
    StatusRecorder* recorder = nullptr;
};

struct TransitionCase {
    GameStatusType from;
    GameStatusType requested;
    bool accepted;
};

// gtest finds this overload by argument type, and PrintToStringParamName turns its text into the
// test's name. The text must therefore be unique within the suite and made of letters, digits or
// underscores.
void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << Levels::GameStatusName(c.from) << "To" << Levels::GameStatusName(c.requested);
}

class StatusTransitionTest : public GameStatusTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(StatusTransitionTest, FollowsTheTable) {
    const TransitionCase c = GetParam();
    Load(3);
    // Load leaves the level in Start. Win and Lose are reached by way of Play, from which the
    // table accepts both.
    if (c.from != GameStatusType::Start) {
        Manager().SetGameStatus(GameStatusType::Play);
        if (c.from != GameStatusType::Play) Manager().SetGameStatus(c.from);
    }
    // Stops here if the setup missed its status, since the checks below would then test another
    // pair.
    ASSERT_EQ(Manager().GameStatus(), c.from);
    // The setup itself may have recorded up to two changes, so the request is measured against
    // this count.
    const auto before = recorder->changes.size();
    // Drops the status lines of the setup, leaving at most the one written by the request.
    world.ClearTrace();

    Manager().SetGameStatus(c.requested);

    EXPECT_EQ(Manager().GameStatus(), c.accepted ? c.requested : c.from);
    // A refused request must not call the handlers at all, not even with the unchanged status.
    EXPECT_EQ(recorder->changes.size(), before + (c.accepted ? 1 : 0));
    if (c.accepted) {
        // Handlers run before the value is stored: they still read the status being left.
        EXPECT_EQ(recorder->changes.back().to, c.requested);
        EXPECT_EQ(recorder->changes.back().seenFrom, c.from);
        auto lines = world.Trace("status");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["from"], Levels::GameStatusName(c.from));
        EXPECT_EQ(lines[0]["to"], Levels::GameStatusName(c.requested));
    } else {
        EXPECT_TRUE(world.Trace("status").empty());
    }
}

constexpr auto S = GameStatusType::Start;
constexpr auto P = GameStatusType::Play;
constexpr auto W = GameStatusType::Win;
constexpr auto L = GameStatusType::Lose;

// Covers the 16 pairs of four statuses. Six are refused: the four that ask for the current status,
// and Win to Lose and Lose to Win. A finished level can thus go back to Start or Play but cannot
// swap its result.
INSTANTIATE_TEST_SUITE_P(AllPairs, StatusTransitionTest,
                         ::testing::Values(TransitionCase{S, S, false}, TransitionCase{S, P, true},
                                           TransitionCase{S, W, true}, TransitionCase{S, L, true},
                                           TransitionCase{P, S, true}, TransitionCase{P, P, false},
                                           TransitionCase{P, W, true}, TransitionCase{P, L, true},
                                           TransitionCase{W, S, true}, TransitionCase{W, P, true},
                                           TransitionCase{W, W, false}, TransitionCase{W, L, false},
                                           TransitionCase{L, S, true}, TransitionCase{L, P, true},
                                           TransitionCase{L, W, false}, TransitionCase{L, L, false}),
                         ::testing::PrintToStringParamName());

// The changes are requested in order from Start, and events must match what was sent exactly, in
// the same order.
struct AnalyticsCase {
    int level;
    std::vector<GameStatusType> changes;
    std::vector<std::string> events;
};

// Names the test after the level and its changes, which keeps the two cases of level 5 apart.
void PrintTo(const AnalyticsCase& c, std::ostream* os) {
    *os << "Level" << c.level;
    for (auto s : c.changes) *os << Levels::GameStatusName(s);
}

class LevelAnalyticsTest : public GameStatusTest, public ::testing::WithParamInterface<AnalyticsCase> {};

TEST_P(LevelAnalyticsTest, SendsTheLevelsEvents) {
    const AnalyticsCase c = GetParam();
    Load(c.level);
    for (auto s : c.changes) Manager().SetGameStatus(s);
    EXPECT_THAT(LevelEvents(), ElementsAreArray(c.events));
}

// Levels 1, 2 and 5 send tutorial_1 to tutorial_3 on Play; a loss there adds nothing, and of the
// wins only the one on level 5 adds tutorial_completed. The others send level_ events with their
// number. In the level 4 case the Play after the loss sends no second start. The level 21 case
// goes straight from Start to Win, so it has no start event, and its Lose is refused, so it has no
// failure either.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelAnalyticsTest,
    ::testing::Values(AnalyticsCase{1, {P, W}, {"tutorial_1_started"}},
                      AnalyticsCase{2, {P, L}, {"tutorial_2_started"}},
                      AnalyticsCase{5, {P, L}, {"tutorial_3_started"}},
                      AnalyticsCase{5, {P, W}, {"tutorial_3_started", "tutorial_completed"}},
                      AnalyticsCase{3, {P, W}, {"level_started{level_id=3}", "level_completed{level_id=3}"}},
                      AnalyticsCase{4,
                                    {P, L, P, W},
                                    {"level_started{level_id=4}", "level_failed{level_id=4}",
                                     "level_completed{level_id=4}"}},
                      AnalyticsCase{6, {P, W}, {"level_started{level_id=6}", "level_completed{level_id=6}"}},
                      // Level 0 (a plain read of a missing key) is no tutorial level.
                      AnalyticsCase{0, {P}, {"level_started{level_id=0}"}},
                      AnalyticsCase{21, {W, L}, {"level_completed{level_id=21}"}}),
    ::testing::PrintToStringParamName());

TEST_F(GameStatusTest, LoseToPlayIsAResurrectionNotALevelStart) {
    Load(3);
    Manager().SetGameStatus(P);
    Manager().SetGameStatus(L);
    Manager().SetGameStatus(P);
    ASSERT_EQ(recorder->changes.size(), 3u);
    // The event logic can tell a resurrection from a start because the status being left is still
    // readable: here Lose, on a first Play Start.
    EXPECT_EQ(recorder->changes[2].seenFrom, L);
    EXPECT_THAT(LevelEvents(), ElementsAre("level_started{level_id=3}", "level_failed{level_id=3}"));
}

TEST_F(GameStatusTest, WinStoresTheNextLevelAtOnce) {
    Load(7);
    Manager().SetGameStatus(P);
    Manager().SetGameStatus(W);
    // The manager already reports 8 while the win screen for level 7 is up.
    EXPECT_EQ(Manager().Level(), 8);
    // Closed on the win screen: the next launch finds the next level.
    world.Relaunch();
    // Read from the preferences after the relaunch, so the value must have been saved at the win
    // and not on leaving the scene.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 8);
}

TEST_F(GameStatusTest, ReadsTheStoredLevelWhenItStarts) {
    // A negative argument stores nothing, so the manager meets a missing key.
    Load(-1);
    EXPECT_EQ(Manager().Level(), 0);
    // Reading the level must not write the default 0 back.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Level"));
}

TEST_F(GameStatusTest, CreatesTheContinueFlagAndWaitsOnTheStartScreen) {
    Load(3);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("IsContinue"));
    // Created as 0, so a first launch waits for the player instead of going into Play.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsContinue"), 0);
    // Ten more frames, to catch a start that comes late rather than on the first frame.
    world.Step(10);
    EXPECT_EQ(Manager().GameStatus(), S);
    EXPECT_TRUE(recorder->changes.empty());
}

TEST_F(GameStatusTest, ContinueFlagGoesStraightIntoPlayOnTheFirstFrame) {
    engine::PlayerPrefs::SetInt("IsContinue", 1);
    engine::PlayerPrefs::SetInt("Level", 3);
    // Built here and not through Load, which would run the first frame before the status could be
    // checked.
    world.LoadLevel([this] {
        GameTest::AddAmplitudeManager();
        GameTest::AddLevelManager();
        recorder = &engine::GameObject::Create("Recorder").AddComponent<StatusRecorder>();
    });
    EXPECT_EQ(Manager().GameStatus(), S) << "nothing happens before the first frame";
    world.Step();
    EXPECT_EQ(Manager().GameStatus(), P);
    ASSERT_EQ(recorder->changes.size(), 1u) << "every component has subscribed before the first frame";
    EXPECT_EQ(recorder->changes[0].seenFrom, S);
    // The flag is used up by that frame, so the next load waits on the start screen again.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsContinue"), 0);
    EXPECT_THAT(LevelEvents(), ElementsAre("level_started{level_id=3}"));
}

TEST_F(GameStatusTest, ContinueFlagSurvivesAKillBeforeTheFirstFrame) {
    engine::PlayerPrefs::SetInt("IsContinue", 1);
    world.LoadLevel([] { GameTest::AddLevelManager(); });
    // Relaunches with no frame run, so the flag must still be 1: clearing it while the scene loads
    // would lose the continue request.
    world.Relaunch();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsContinue"), 1);
    // The second launch does run a frame, and there the flag both takes effect and is cleared.
    world.Load();
    world.Step();
    EXPECT_EQ(Manager().GameStatus(), P);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsContinue"), 0);
}

TEST_F(GameStatusTest, ASecondManagerDestroysItselfAndAReloadStartsAfresh) {
    Levels::LevelManager* second = nullptr;
    world.LoadLevel([&] {
        GameTest::AddLevelManager();
        second = &GameTest::AddLevelManager();
    });
    engine::Ref<LevelManager> secondRef(second);
    // The flag is created while the scene loads, before a frame has run.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("IsContinue"));
    LevelManager* first = LevelManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    world.Step();
    EXPECT_FALSE(secondRef);
    // Moves the old manager out of Start, so that reading Start after the reload shows a fresh
    // one.
    first->SetGameStatus(P);
    engine::Ref<LevelManager> firstRef(first);

    LevelManager::ReloadScene();
    // The reload takes effect during this frame.
    world.Step();
    ASSERT_TRUE(LevelManager::Instance);
    // The allocator may put the new manager where the old one was, so compare lifetimes, not
    // addresses: the reference to the old manager reads empty once its scene is gone.
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(LevelManager::Instance->GameStatus(), S);
    // One load from LoadLevel and one from ReloadScene.
    EXPECT_EQ(world.Engine().SceneLoadCount(), 2);
}

TEST_F(GameStatusTest, CoinPowerAddsItsDifferenceToTheCounterOnScreen) {
    UI::UIManager* ui = nullptr;
    world.LoadLevel([&] {
        GameTest::AddLevelManager();
        ui = &engine::GameObject::Create("UI").AddComponent<UI::UIManager>();
    });
    world.Step();
    ASSERT_EQ(ui->Money(), 0);
    // The counter gets the new value minus the old one: 0 to 5 adds 5, 5 again adds 0, 5 to 12
    // adds 7, and 12 to 3 takes 9 away. Adding the full value each time would show 10 after the
    // second call.
    for (auto [value, shown] : std::vector<std::pair<int, int>>{{5, 5}, {5, 5}, {12, 12}, {3, 3}}) {
        Manager().SetCoinPower(value);
        EXPECT_EQ(Manager().CoinPower(), value);
        EXPECT_EQ(ui->Money(), shown);
    }
}

TEST_F(GameStatusTest, ResurrectionStandsThePlayerUpThenPlaysOn) {
    UI::UIManager* ui = nullptr;
    Players::Player* player = nullptr;
    engine::GameObject* loseScreen = nullptr;
    engine::PlayerPrefs::SetInt("Level", 3);
    world.LoadLevel([&] {
        GameTest::AddAmplitudeManager();
        GameTest::AddLevelManager();
        ui = &engine::GameObject::Create("UI").AddComponent<UI::UIManager>();
        loseScreen = &engine::GameObject::Create("Lose");
        // Hidden at first, so that finding it active later shows that the loss opened it.
        loseScreen->SetActive(false);
        ui->_loseUI = loseScreen;
        player = &GameTest::AddStandInPlayer({0, 0, 0});
        // A body without clips: "StandUp" has length 0, so the callback comes a frame later.
        player->_body =
            &engine::GameObject::Create("Body", &player->transform()).AddComponent<Players::Body>();
        recorder = &engine::GameObject::Create("Recorder").AddComponent<StatusRecorder>();
    });
    world.Step();
    Manager().SetGameStatus(P);
    // The player's death is what moves the level to Lose; the test does not set that status
    // itself.
    player->SetAlive(false);
    ASSERT_EQ(Manager().GameStatus(), L);
    ASSERT_TRUE(loseScreen->ActiveSelf());

    Manager().ResurrectPlayer();
    // The screen closes within the call, while the player and the status wait for the stand-up
    // callback.
    EXPECT_FALSE(loseScreen->ActiveSelf());
    EXPECT_FALSE(player->Alive()) << "not before the stand-up clip is over";
    EXPECT_EQ(Manager().GameStatus(), L);
    // Gives the zero-length clip's callback the frames it needs to arrive.
    world.Step(2);
    EXPECT_TRUE(player->Alive());
    EXPECT_EQ(Manager().GameStatus(), P);
    EXPECT_EQ(recorder->changes.back().seenFrom, L);
    // Playing on after the resurrection must not send level_started a second time.
    EXPECT_THAT(LevelEvents(), ElementsAre("level_started{level_id=3}", "level_failed{level_id=3}"));
}

}  // namespace
