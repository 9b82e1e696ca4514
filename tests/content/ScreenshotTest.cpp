// The first level drawn offscreen: the player character, the enemy and the start button are on
// screen where the layout puts them.

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/anim/HumanoidRig.h"
#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/UI/UIManager.h"
#include "tests/content/RenderedLevel.h"
#include "tests/content/ShotBot.h"
#include "tests/game/support/ScreenKit.h"

namespace ContentTest {
namespace {

using engine::Color;

/// The screen pixel (y up) of a world point seen by the main camera.
engine::Vector2 OnScreen(engine::Vector3 world) {
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

Color At(const std::vector<std::uint8_t>& px, const RenderedLevel& r, engine::Vector2 screen, int dx = 0,
         int dy = 0) {
    const int x = static_cast<int>(std::lround(screen.x)) + dx;
    const int y = r.Height() - 1 - static_cast<int>(std::lround(screen.y)) - dy;
    return engine::Screenshot::PixelAt(px, r.Width(), r.Height(), x, y);
}

/// Some pixel of the (2 radius + 1) square around `screen` passes `test`.
template <typename Test>
bool Around(const std::vector<std::uint8_t>& px, const RenderedLevel& r, engine::Vector2 screen, int radius,
            Test test) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (test(At(px, r, screen, dx, dy))) return true;
    return false;
}

float Difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                 const RenderedLevel& r, engine::Vector2 screen, int radius) {
    float most = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const Color p = At(a, r, screen, dx, dy), q = At(b, r, screen, dx, dy);
            most = std::max(most, std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b));
        }
    }
    return most;
}

void ShowRenderers(engine::GameObject& root, bool shown) {
    for (auto* renderer : root.GetComponentsInChildren<engine::MeshRenderer>()) renderer->SetEnabled(shown);
}

TEST(Screenshot, LevelOneShowsThePlayerTheEnemyAndTheStartButton) {
    RenderedLevel r(1);
    if (!r.SkipReason().empty()) GTEST_SKIP() << r.SkipReason();
    ASSERT_TRUE(r.Level().Load());
    r.Frames(20);
    const std::vector<std::uint8_t> frame = r.Capture();
    r.Keep("level1-start");

    Players::Player* player = Players::Player::Instance.Get();
    ASSERT_NE(player, nullptr);
    Levels::Obstacle* obstacle = (*Levels::LevelGenerator::Instance->WayNow())[0]->Obstacle();
    ASSERT_NE(obstacle, nullptr);
    ASSERT_EQ(obstacle->Enemies().size(), 1u);
    Players::Enemy& enemy = *obstacle->Enemies()[0];
    auto chest = [](engine::Component& c) {
        engine::Transform* spine = engine::HumanoidRig::FindBone(c.transform(), engine::HumanoidRig::kSpine);
        return spine->Position() + engine::Vector3{0, 0.2f, 0};
    };
    const engine::Vector2 playerAt = OnScreen(chest(*player));
    const engine::Vector2 enemyAt = OnScreen(chest(enemy));
    const engine::Vector2 buttonAt = GameTest::ScreenCenter(*UI::UIManager::Instance->_startBtn);
    for (engine::Vector2 p : {playerAt, enemyAt, buttonAt}) {
        EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < r.Width() && p.y < r.Height()) << p.x << ", " << p.y;
    }
    // The player is in the lower half, the enemy further up the street, the button below both.
    EXPECT_LT(playerAt.y, r.Height() * 0.6f);
    EXPECT_GT(enemyAt.y, playerAt.y);
    EXPECT_LT(buttonAt.y, playerAt.y);

    // Their colours: the player's blue suit, the enemy's dark one, the button's warm yellow.
    EXPECT_TRUE(Around(frame, r, playerAt, 4, [](Color c) { return c.b > c.r + 0.25f && c.b > c.g + 0.1f; }))
        << "no blue at the player's chest";
    EXPECT_TRUE(Around(frame, r, enemyAt, 3, [](Color c) { return c.r + c.g + c.b < 0.6f; }))
        << "no dark suit at the enemy's chest";
    const Color button = At(frame, r, buttonAt, 0, 60);
    EXPECT_NEAR(button.r, 1.0f, 0.08f);
    EXPECT_NEAR(button.g, 0.784f, 0.08f);
    EXPECT_NEAR(button.b, 0.239f, 0.08f);

    // And they are what is drawn there: hidden, the pixels change.
    ShowRenderers(player->gameObject(), false);
    ShowRenderers(enemy.gameObject(), false);
    r.Frames(1);
    const std::vector<std::uint8_t> without = r.Capture();
    EXPECT_GT(Difference(frame, without, r, playerAt, 2), 0.3f);
    EXPECT_GT(Difference(frame, without, r, enemyAt, 2), 0.3f);
}

// Not a check: with SLOWSHOT_SHOTS set, plays a level (SLOWSHOT_TOUR_LEVEL, 1 by default; in a
// landscape window with SLOWSHOT_TOUR_LANDSCAPE; missing on purpose with SLOWSHOT_TOUR_MISS) and keeps
// pictures of its moments for people to look at.
TEST(Screenshot, Tour) {
    const char* dir = std::getenv("SLOWSHOT_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set SLOWSHOT_SHOTS to a directory to keep the tour's pictures";
    const int level = std::getenv("SLOWSHOT_TOUR_LEVEL") ? std::atoi(std::getenv("SLOWSHOT_TOUR_LEVEL")) : 1;
    const bool landscape = std::getenv("SLOWSHOT_TOUR_LANDSCAPE") != nullptr;
    RenderedLevel r(level, landscape ? 1280 : 720, landscape ? 720 : 1280);
    if (!r.SkipReason().empty()) GTEST_SKIP() << r.SkipReason();
    ASSERT_TRUE(r.Level().Load());
    r.Frames(5);
    r.Keep("tour-" + std::to_string(level) + "-0-start");
    ShotBot bot(r.Level());
    bot.missOnPurpose = std::getenv("SLOWSHOT_TOUR_MISS") != nullptr;
    int frame = 0;
    bot.onFrame = [&] {
        if (++frame % 45 == 0) r.Keep("tour-" + std::to_string(level) + "-" + std::to_string(frame));
    };
    std::vector<ShotBot::StopReport> reports;
    bot.PlayLevel(reports);
    for (int i = 0; i < 90; ++i) {
        r.Frames(1);
        if (i % 30 == 29) r.Keep("tour-" + std::to_string(level) + "-end-" + std::to_string(i));
    }
}

}  // namespace
}  // namespace ContentTest

namespace ContentTest {
namespace {

// Not a check: with SLOWSHOT_SCRIPT_OUT set, plays levels 1 to 5 in a row (NEXT between them;
// SLOWSHOT_SCRIPT_FIRST and SLOWSHOT_SCRIPT_COUNT choose others) and writes the finger's every move
// as an input script the game replays with --script, milestones as comments. Replay it from a
// data directory whose stored level is the first one (a fresh one for level 1).
TEST(Script, FirstFiveLevels) {
    const char* out = std::getenv("SLOWSHOT_SCRIPT_OUT");
    if (!out || !*out) GTEST_SKIP() << "set SLOWSHOT_SCRIPT_OUT to a file to write the script";
    const int first =
        std::getenv("SLOWSHOT_SCRIPT_FIRST") ? std::atoi(std::getenv("SLOWSHOT_SCRIPT_FIRST")) : 1;
    const int count =
        std::getenv("SLOWSHOT_SCRIPT_COUNT") ? std::atoi(std::getenv("SLOWSHOT_SCRIPT_COUNT")) : 5;
    ContentWorld w(first, /*seed=*/3);
    ASSERT_TRUE(w.Load());
    std::vector<std::string> script{"# levels " + std::to_string(first) + " to " +
                                    std::to_string(first + count - 1) +
                                    ", played by the content tests' shot bot"};
    ShotBot bot(w);
    bot.script = &script;
    bot.reactionSeconds = 0.4;
    for (int level = first; level < first + count; ++level) {
        std::vector<ShotBot::StopReport> reports;
        ASSERT_TRUE(bot.PlayLevel(reports)) << "level " << level;
        if (level + 1 < first + count) {
            ASSERT_TRUE(bot.Next());
        }
        w.Frames(30);
    }
    std::ofstream file(out);
    for (const auto& line : script) file << line << "\n";
}

}  // namespace
}  // namespace ContentTest
