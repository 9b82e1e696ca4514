// The kill-cam on the shipped levels: a won level's deciding shot replays before the win screen,
// and the level underneath plays exactly as it does without it.

#include <regex>

#include <gtest/gtest.h>

#include "content/behaviours/KillCam.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "tests/content/ShippedLevel.h"
#include "tests/content/ShotBot.h"
#include "tests/game/support/ShootingKit.h"

namespace ContentTest {
namespace {

content::RunSettings WithKillCam(bool on) {
    content::RunSettings run;
    run.killCam = on;
    return run;
}

// Every trace line but the kill-cam's own, as text, without what differs from one run to the
// next anyway (the data directory's name, the analytics session, the debug lines a process
// writes once, such as the vibration motor's absence).
std::vector<std::string> Story(const GameTest::GameWorld& world, std::vector<nlohmann::ordered_json>& own) {
    static const std::regex kRunOwn{R"(/tmp/slowshot-game-[^/']*|session -?[0-9]+)"};
    std::vector<std::string> out;
    for (const auto& line : world.Trace()) {
        if (line.value("type", "") == "killcam")
            own.push_back(line);
        else if (line.value("type", "") != "log" || line.value("level", "") != "debug")
            out.push_back(std::regex_replace(line.dump(), kRunOwn, "*"));
    }
    return out;
}

struct Played {
    bool won = false;
    std::vector<std::string> story;
    std::vector<nlohmann::ordered_json> killCam;
    std::string errors;
};

Played PlayThrough(int level, bool killCam) {
    ContentWorld w(level, 7, WithKillCam(killCam));
    Played p;
    if (!w.Load()) return p;
    ShotBot bot(w);
    std::vector<ShotBot::StopReport> reports;
    p.won = bot.PlayLevel(reports);
    // Past the win: the screen has come and the confetti bursts.
    w.Frames(90);
    p.story = Story(w.World(), p.killCam);
    p.errors = Errors(w.World().Log());
    return p;
}

content::KillCam* TheKillCam(engine::Engine& engine) {
    return engine.FindObjectOfType<content::KillCam>();
}

// Levels with one enemy, a multi-kill, and a barrel's blast.
class KillCamLevel : public ::testing::TestWithParam<int> {};

TEST_P(KillCamLevel, PlaysTheLastShotAndLeavesTheLevelAsItIs) {
    const Played off = PlayThrough(GetParam(), false);
    const Played on = PlayThrough(GetParam(), true);
    ASSERT_TRUE(off.won);
    ASSERT_TRUE(on.won);
    EXPECT_EQ(on.errors, "");
    EXPECT_TRUE(off.killCam.empty());
    ASSERT_EQ(on.killCam.size(), 2u);
    EXPECT_EQ(on.killCam[0].value("event", ""), "start");
    EXPECT_EQ(on.killCam[1].value("event", ""), "end");
    EXPECT_GT(on.killCam[0].value("followed", 0), 10);
    // Status changes, shots, kills, stored keys and events: line for line, frame for frame.
    const std::size_t n = std::min(on.story.size(), off.story.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(on.story[i], off.story[i]) << "line " << i;
    ASSERT_EQ(on.story.size(), off.story.size()) << (off.story.size() > n ? off.story[n] : on.story[n]);
}

INSTANTIATE_TEST_SUITE_P(Shipped, KillCamLevel, ::testing::Values(1, 4, 7, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(KillCam, ShowsItsOwnViewWhilePlayingAndGivesTheLevelBackAtATap) {
    ContentWorld w(1, 7, WithKillCam(true));
    ASSERT_TRUE(w.Load());
    content::KillCam* killCam = TheKillCam(w.Engine());
    ASSERT_NE(killCam, nullptr);
    engine::Camera* live = killCam->liveCamera.Get();
    ASSERT_NE(live, nullptr);
    ShotBot bot(w);
    bool sawIt = false;
    bot.onFrame = [&] {
        if (sawIt || !killCam->Playing()) return;
        sawIt = true;
        // The replay's camera draws; the level's camera and interface are put aside.
        EXPECT_FALSE(live->Enabled());
        engine::Camera* main = engine::Camera::Main();
        ASSERT_NE(main, nullptr);
        EXPECT_NE(main, live);
        EXPECT_GT(main->transform().Position().x, 4000.0f) << "it looks at the stage, not the live level";
        for (const auto& canvas : killCam->canvases) {
            if (canvas) {
                EXPECT_FALSE(canvas->Enabled()) << canvas->Name();
            }
        }
        EXPECT_TRUE(killCam->overlay->gameObject().ActiveSelf());
        GameTest::QueueTap();
    };
    std::vector<ShotBot::StopReport> reports;
    ASSERT_TRUE(bot.PlayLevel(reports));
    ASSERT_TRUE(sawIt);
    EXPECT_FALSE(killCam->Playing());
    EXPECT_TRUE(live->Enabled());
    EXPECT_EQ(engine::Camera::Main(), live);
    EXPECT_FALSE(killCam->overlay->gameObject().ActiveSelf());
    const auto lines = w.World().Trace("killcam");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].value("why", ""), "tap");
    // The skip came well before its length.
    EXPECT_LT(lines[1].value("seconds", 9.0f), 0.5f);
    EXPECT_EQ(Errors(w.World().Log()), "");
}

TEST(KillCam, AReloadWhileItPlaysLeavesNothingBehind) {
    // The designer's F5 rebuilds the level in place, whatever is on screen.
    ContentWorld w(1, 7, WithKillCam(true));
    ASSERT_TRUE(w.Load());
    content::KillCam* killCam = TheKillCam(w.Engine());
    ASSERT_NE(killCam, nullptr);
    ShotBot bot(w);
    ASSERT_TRUE(bot.Start());
    bool reloaded = false;
    for (int i = 0; i < 60 * 20 && !reloaded; ++i) {
        if (i == 60 * 3) GameTest::QueueTap();  // the first stop's tap hint is up by then
        w.Frames(1);
        if (!killCam->Playing()) continue;
        engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
        w.Frames(1);
        reloaded = true;
    }
    ASSERT_TRUE(reloaded);
    w.Frames(5);
    for (engine::GameObject* go : w.Engine().Objects()) {
        EXPECT_NE(go->Name(), "Replay stage");
        EXPECT_NE(go->Name(), "Kill-cam camera");
    }
    engine::Camera* main = engine::Camera::Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().Name(), "Main Camera");
    EXPECT_EQ(Errors(w.World().Log()), "");
}

TEST(KillCam, NothingOnALostShot) {
    ShippedLevel level(1);
    ASSERT_TRUE(level.Launch());
    ASSERT_TRUE(level.PlayToTheFirstStop());
    ASSERT_TRUE(level.ShootWide());
    ASSERT_TRUE(level.Until([&] { return level.Status() == Levels::GameStatusType::Lose; }, 15.0));
    level.Seconds(3.0);
    EXPECT_TRUE(level.world.World().Trace("killcam").empty());
}

TEST(KillCam, TheContentSwitchTurnsItOff) {
    auto data = std::make_shared<content::ContentData>(*Shipped());
    data->tuning.killCam.enabled = false;
    ContentWorld w(data, 1, 7, WithKillCam(true));
    ASSERT_TRUE(w.Load());
    ShotBot bot(w);
    std::vector<ShotBot::StopReport> reports;
    ASSERT_TRUE(bot.PlayLevel(reports));
    w.Frames(60);
    EXPECT_TRUE(w.World().Trace("killcam").empty());
}

}  // namespace
}  // namespace ContentTest
