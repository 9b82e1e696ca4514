// The shipped level's feedback and layout edges: what a kill calls out, and that the enemies' own
// word on their deaths drives it, the camera punch on real
// time, the top bar on a wide window, the slow-motion bar only in slow motion.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/behaviours/CameraKick.h"
#include "content/behaviours/KillFeedback.h"
#include "content/scene/Sounds.h"
#include "engine/audio/Synth.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/UI/TimeToNormal.h"
#include "game/UI/UIManager.h"
#include "tests/content/ContentWorld.h"
#include "tests/content/RenderedLevel.h"
#include "tests/game/support/ContactKit.h"

namespace ContentTest {
namespace {

using content::KillFeedback;

// The chain decides before the head does: one head among two kills is still a double kill, and the
// headshot call is left for a chain of one. With no kill in the frame nothing is called, even with
// a chain of three. A chain of five gets the general call.
TEST(KillFeedback, CallsOutHeadshotsAndChainsLargerTheLongerTheChain) {
    struct Case {
        int kills, heads, chain;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 1, ""},  // a body kill speaks through its popup and burst only
        {1, 1, 1, "HEADSHOT!"},
        {1, 0, 2, "DOUBLE KILL!"},
        {2, 1, 2, "DOUBLE KILL!"},
        {3, 0, 3, "TRIPLE KILL!"},
        {1, 0, 5, "MULTI KILL!"},
        {0, 0, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KillFeedback::CallFor(c.kills, c.heads, c.chain).text, c.text) << c.kills << " " << c.chain;
    // The sizes must rise strictly from the headshot to the double and on to the triple.
    EXPECT_LT(KillFeedback::CallFor(1, 1, 1).size, KillFeedback::CallFor(1, 0, 2).size);
    EXPECT_LT(KillFeedback::CallFor(1, 0, 2).size, KillFeedback::CallFor(1, 0, 3).size);
}

// Walks the current way stop by stop and skips empty entries. The result is empty when there is no
// generator or no way yet, so callers check its size before indexing. The pointers own nothing and
// hold only while the loaded level does.
std::vector<Players::Enemy*> RouteEnemies() {
    std::vector<Players::Enemy*> out;
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    if (!generator || !generator->WayNow()) return out;
    for (const auto& stop : *generator->WayNow()) {
        if (!stop) continue;
        for (const auto& enemy : stop->Enemies())
            if (enemy) out.push_back(enemy.Get());
    }
    return out;
}

TEST(KillFeedback, TheShippedLevelCallsOutWhatTheEnemiesTellOfTheirDeaths) {
    enum class Part { Head, Body };
    struct Case {
        const char* what;
        // The order matters: entry i is the hit given to enemy i.
        std::vector<Part> killed;  // in one frame, one enemy each
        const char* text;          // empty: the call-out stays hidden
    };
    const Case cases[] = {
        {"a head", {Part::Head}, "HEADSHOT!"},
        {"a body", {Part::Body}, ""},
        {"two bodies at once", {Part::Body, Part::Body}, "DOUBLE KILL!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that no earlier kill is left in the chain or in the "kill"
        // trace, whose length is compared with i + 1 below.
        ContentWorld level(2);
        ASSERT_TRUE(level.Load());
        engine::GameObject* callout = engine::GameObject::Find("Callout");  // found while active
        ASSERT_NE(callout, nullptr);
        level.Frames(2);
        const std::vector<Players::Enemy*> enemies = RouteEnemies();
        ASSERT_GE(enemies.size(), c.killed.size());
        // The call-out was active when it was looked up and must have hidden itself within two
        // frames; otherwise its state after the kill would prove nothing.
        ASSERT_FALSE(callout->ActiveSelf());
        for (std::size_t i = 0; i < c.killed.size(); ++i) {
            Players::Enemy& enemy = *enemies[i];
            ASSERT_NE(enemy.Head(), nullptr);
            // The point of contact alone tells the two apart: the head's own position, or a point
            // 1.2 above the enemy's origin for the body.
            const engine::Vector3 at = c.killed[i] == Part::Head
                                           ? enemy.Head()->Position()
                                           : enemy.transform().Position() + engine::Vector3::Up() * 1.2f;
            // The hit is delivered directly, with no frame run between enemies, so that two bodies
            // count as killed in one frame.
            enemy.CallTriggerEnter(CharacterTest::Contact(Constants::Tags::BULLET, at));
            ASSERT_FALSE(enemy.Alive());
            const auto told = level.World().Trace("kill");
            // The enemy reports its death during the hit itself. Two entries after one hit would
            // mean it was told twice.
            ASSERT_EQ(told.size(), i + 1);
            EXPECT_EQ(told[i]["by"], c.killed[i] == Part::Head ? "head" : "body");
        }
        level.Frames(1);
        EXPECT_EQ(callout->ActiveSelf(), c.text[0] != '\0');
        if (c.text[0] != '\0') {
            EXPECT_EQ(callout->GetComponent<engine::Text>()->GetText(), c.text);
        }
        // The time scale is shared by the whole process, so it is put back for the next case.
        engine::Time::SetTimeScale(1.0f);
    }
}

// Recognises a darkened enemy by the ending of a material's name, so renaming that suffix means
// changing it here too. One such renderer is enough.
bool AnyDead(const Players::Enemy& enemy) {
    for (const engine::MeshRenderer* r :
         enemy.gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->GetMaterial() && r->GetMaterial()->Name().ends_with(" (dead)")) return true;
    return false;
}

TEST(DarkenOnDeath, OnlyTheKilledEnemyIsDrawnDarkerAndFromTheFrameItDies) {
    ContentWorld level(2);
    ASSERT_TRUE(level.Load());
    level.Frames(2);
    const std::vector<Players::Enemy*> enemies = RouteEnemies();
    ASSERT_GE(enemies.size(), 2u);
    // Makes sure nothing is dark beforehand, so the result after the kill cannot be a leftover.
    for (const Players::Enemy* enemy : enemies) ASSERT_FALSE(AnyDead(*enemy));
    Players::Enemy& killed = *enemies[0];
    killed.CallTriggerEnter(CharacterTest::Contact(Constants::Tags::BULLET, killed.Head()->Position()));
    ASSERT_FALSE(killed.Alive());
    // No frame has run since the hit, so the change has to happen within the kill itself.
    EXPECT_TRUE(AnyDead(killed)) << "darker before the frame that follows the kill is drawn";
    level.Frames(3);
    EXPECT_TRUE(AnyDead(killed));
    // Darkening a material that several enemies share would show up here on one that was not hit.
    EXPECT_FALSE(AnyDead(*enemies[1]));
    engine::Time::SetTimeScale(1.0f);
}

TEST(Sounds, EveryBeatHasItsOwnAudibleShortClip) {
    using content::Sounds;
    const engine::SynthRecipe recipes[] = {
        Sounds::ShotRecipe(),      Sounds::EnemyShotRecipe(), Sounds::ExplosionRecipe(),
        Sounds::WinRecipe(),       Sounds::LoseRecipe(),      Sounds::WhooshInRecipe(),
        Sounds::WhooshOutRecipe(), Sounds::BodyHitRecipe(),   Sounds::HeadHitRecipe(),
        Sounds::CoinTickRecipe(),  Sounds::RunnerHitRecipe(), Sounds::ClickRecipe(),
    };
    // Grows as the loop runs, so each recipe is compared with all those before it. Only the names
    // are compared, not the sound.
    std::vector<std::string> names;
    for (const engine::SynthRecipe& recipe : recipes) {
        const engine::AudioClip clip = engine::Synth::Render(recipe);
        EXPECT_FALSE(clip.Empty()) << recipe.name;
        // A clip can have samples and still be silent, which the check for emptiness alone would
        // let through.
        EXPECT_GT(clip.Peak(), 0.05f) << recipe.name << " is all but silent";
        EXPECT_LT(clip.Length(), 1.5) << recipe.name << " outlasts its beat";
        for (const std::string& n : names) EXPECT_NE(n, recipe.name);
        names.push_back(recipe.name);
    }
}

TEST(CameraKick, PunchesInAndEasesBackOnRealTimeWhateverTheTimeScale) {
    ContentWorld level(3);
    ASSERT_TRUE(level.Load());
    level.Frames(2);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    auto* kick = camera->GetComponent<content::CameraKick>();
    ASSERT_NE(kick, nullptr);
    const float fov = camera->FieldOfView();
    // At a scale of zero, scaled time stands still, so a kick driven by it would never ease back.
    engine::Time::SetTimeScale(0.0f);  // the settings panel's pause
    kick->Kick(5.0f, 0.25f);
    level.Frames(1);
    // After a single frame more than 3 of the 5 degrees must still be there, so the punch comes at
    // once and does not build up.
    EXPECT_LT(camera->FieldOfView(), fov - 3.0f);
    level.Frames(20);  // a third of a second
    // With the first frame that makes 21 frames, about 0.35 seconds at 60 a second, which is past
    // the kick's 0.25. The view must have returned fully and not merely come close.
    EXPECT_FLOAT_EQ(camera->FieldOfView(), fov);
    engine::Time::SetTimeScale(1.0f);
}

TEST(ShippedHud, TheSlowMotionBarShowsOnlyInSlowMotionAndASwitchSaysItsState) {
    ContentWorld level(3);
    ASSERT_TRUE(level.Load());
    level.Frames(2);
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    ASSERT_TRUE(ui && ui->_timeToNormal && ui->_gameUI);
    ui->_gameUI->SetActive(true);  // in play
    engine::GameObject& bar = ui->_timeToNormal->gameObject();
    bar.SetActive(true);  // as the runner shows it at a shot
    level.Frames(1);
    auto* track = bar.GetComponent<engine::Image>();
    // The track is an image as well, so the icon is picked out by its name; renaming it in the
    // scene breaks this lookup.
    engine::Image* hourglass = nullptr;
    for (engine::Image* image : bar.GetComponentsInChildren<engine::Image>(true))
        if (image->gameObject().Name() == "Slow motion icon") hourglass = image;
    ASSERT_NE(hourglass, nullptr);
    // The bar's object is active at this point, so what hides it is the image's own enabled flag.
    EXPECT_FALSE(track->Enabled()) << "a value left from an earlier shot shows outside slow motion";
    engine::Time::SetTimeScale(0.15f);
    level.Frames(1);
    EXPECT_TRUE(track->Enabled());
    EXPECT_TRUE(hourglass->Enabled());
    engine::Time::SetTimeScale(0.0f);  // the settings panel's pause keeps it as it was
    level.Frames(1);
    EXPECT_TRUE(track->Enabled());
    engine::Time::SetTimeScale(1.0f);
    level.Frames(1);
    EXPECT_FALSE(track->Enabled());

    engine::GameObject* gear = engine::GameObject::Find("Settings button");
    ASSERT_NE(gear, nullptr);
    gear->GetComponent<engine::Button>()->OnClick().Invoke();  // opens the panel
    level.Frames(1);
    // Looked up only after the panel has been opened and a frame has run.
    engine::GameObject* sound = engine::GameObject::Find("Sound button state label");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetComponent<engine::Text>()->GetText(), "ON");
    // The setting is changed at its source and not through the button, so the label has to follow
    // the state itself.
    Levels::AudioManager::Instance->ChangeAudioIs();
    level.Frames(1);
    EXPECT_EQ(sound->GetComponent<engine::Text>()->GetText(), "OFF");
    gear->GetComponent<engine::Button>()->OnClick().Invoke();
}

TEST(Layout, AWideWindowKeepsTheTopBarOnScreen) {
    {
        RenderedLevel r(3, 1200, 400);
        // Checked before the level loads, so a machine that cannot render skips the test and does
        // not fail it.
        if (!r.SkipReason().empty()) GTEST_SKIP() << r.SkipReason();
        ASSERT_TRUE(r.Level().Load());
        r.Frames(3);
        // Called ahead of the checks, so it has already run when one of them fails.
        r.Keep("wide-top-bar");
        for (const char* name : {"Coin pill", "Level pill", "Settings button"}) {
            engine::GameObject* go = engine::GameObject::Find(name);
            ASSERT_NE(go, nullptr) << name;
            auto* rect = go->GetComponent<engine::RectTransform>();
            ASSERT_NE(rect, nullptr) << name;
            // Checks the corners and not just the centre, so an element that is only partly cut
            // off fails too. The half pixel on each side allows for rounding.
            for (engine::Vector2 corner : rect->ScreenCorners()) {
                EXPECT_GE(corner.x, -0.5f) << name;
                EXPECT_LE(corner.x, 1200.5f) << name;
                EXPECT_GE(corner.y, -0.5f) << name;
                EXPECT_LE(corner.y, 400.5f) << name;
            }
        }
    }
}

}  // namespace
}  // namespace ContentTest
