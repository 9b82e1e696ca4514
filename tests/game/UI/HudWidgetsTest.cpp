// The HUD widgets and win effects: the stepped level pointer, the press surface, the ribbon and
// the confetti.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "game/LevelPointerSlider.h"
#include "game/Levels/ConfettiRandom.h"
#include "game/Levels/LevelManager.h"
#include "game/UI/LevelCompleted.h"
#include "game/UI/StartButton.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/SceneKit.h"

namespace {

using engine::Ref;
using engine::Vector3;

// ---- LevelPointerSlider ----

struct PointerScene {
    Ref<LevelPointerSlider> pointer;
    Ref<engine::Slider> slider;
    std::vector<Ref<engine::Image>> markers;
};

PointerScene BuildPointer(int pointsCount, int markers) {
    PointerScene s;
    engine::Canvas& canvas = GameTest::AddHudCanvas();
    engine::BuildScope scope;
    s.slider = &engine::UiFactory::CreateSlider(canvas.transform(), "Pointer",
                                                engine::RectLayout::Centered({600, 40}),
                                                engine::Color::Black(), engine::Color::White());
    auto& pointer =
        engine::GameObject::Create("LevelPointer", &canvas.transform()).AddComponent<LevelPointerSlider>();
    pointer._slider = s.slider;
    pointer._pointsCount = pointsCount;
    pointer._doneStepSprite = engine::Sprite::Named("done");
    for (int i = 0; i < markers; ++i) {
        engine::Image& marker = engine::UiFactory::CreateImage(
            canvas.transform(), "Marker " + std::to_string(i), engine::RectLayout::Centered({40, 40}));
        pointer._imagePoints.emplace_back(&marker);
        s.markers.emplace_back(&marker);
    }
    s.pointer = &pointer;
    return s;
}

void Step(GameTest::GameWorld& world, LevelPointerSlider& pointer) {
    pointer.Invoke("Step", 0.0f);  // as a scene binding reaches it
    world.Step(2);
}

TEST(LevelPointerSlider, EachStepMovesTheBarByOneOverPointsPlusOneAndMarksItsMarker) {
    GameTest::GameWorld world;
    PointerScene s;
    ASSERT_TRUE(world.LoadLevel([&s] { s = BuildPointer(2, 2); }));
    world.Step(1);
    EXPECT_EQ(s.pointer->Steps(), 3);
    EXPECT_EQ(s.pointer->CurrentStep(), 0);
    const engine::Sprite before = s.markers[1]->GetSprite();

    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(s.markers[0]->GetSprite(), engine::Sprite::Named("done"));
    EXPECT_EQ(s.markers[1]->GetSprite(), before);
    EXPECT_EQ(s.pointer->CurrentStep(), 1);

    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(s.markers[1]->GetSprite(), engine::Sprite::Named("done"));

    // The last step has no marker of its own: only the bar moves, and it is full.
    world.Log().Clear();
    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f, 1e-6f);
    EXPECT_EQ(s.pointer->CurrentStep(), 3);
    Step(world, *s.pointer);
    EXPECT_NEAR(s.slider->Value(), 1.0f, 1e-6f) << "the bar stays clamped at full";
    EXPECT_EQ(s.pointer->CurrentStep(), 4);
    EXPECT_FALSE(world.Log().Contains("marker")) << world.Log().Text();
}

TEST(LevelPointerSlider, ASecondPointerDestroysItself) {
    GameTest::GameWorld world;
    PointerScene first;
    PointerScene second;
    ASSERT_TRUE(world.LoadLevel([&] {
        first = BuildPointer(1, 1);
        second = BuildPointer(1, 1);
    }));
    world.Step(1);
    EXPECT_EQ(LevelPointerSlider::Instance.Get(), first.pointer.Get());
    EXPECT_FALSE(second.pointer);
}

// ---- StartButton ----

class StartButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadLevel([this] {
            engine::UiFactory::CreateEventSystem();
            engine::Canvas& canvas = GameTest::AddHudCanvas();
            engine::BuildScope scope;
            engine::Image& surface = engine::UiFactory::CreateImage(canvas.transform(), "StartSurface",
                                                                    engine::RectLayout::Stretch());
            button = &surface.gameObject().AddComponent<UI::StartButton>();
        }));
        world.Step(1);
    }

    void PressAndRelease() {
        engine::Input::QueuePointerDown(360, 640);
        engine::Input::BeginFrame();
        world.Step(1);
        engine::Input::QueuePointerUp();
        engine::Input::BeginFrame();
        world.Step(1);
    }

    struct Counter : engine::Component {
        int calls = 0;
        void Hit() { ++calls; }
    };

    GameTest::GameWorld world;
    Ref<UI::StartButton> button;
};

TEST_F(StartButtonTest, WithoutAListenerAPressDoesNothing) {
    PressAndRelease();
    EXPECT_FALSE(world.Log().Contains("exception")) << world.Log().Text();
}

TEST_F(StartButtonTest, APointerDownRaisesEveryListenerOnceAPress) {
    Counter* counter = nullptr;
    {
        engine::BuildScope scope;
        counter = &engine::GameObject::Create("Counter").AddComponent<Counter>();
    }
    button->AddListener(engine::Bind(counter, &Counter::Hit));
    button->AddListener(engine::Bind(counter, &Counter::Hit));

    engine::Input::QueuePointerDown(360, 640);
    engine::Input::BeginFrame();
    world.Step(1);
    EXPECT_EQ(counter->calls, 2) << "on the down itself, each subscription once";

    engine::Input::QueuePointerUp();
    engine::Input::BeginFrame();
    world.Step(1);
    EXPECT_EQ(counter->calls, 2) << "the release raises nothing";
}

// ---- LevelCompleted ----

TEST(LevelCompleted, TheRibbonSlidesToTheEndHeightInSixTenthsKeepingXAndZ) {
    GameTest::GameWorld world;
    Ref<engine::GameObject> ribbon;
    ASSERT_TRUE(world.LoadLevel([&ribbon] {
        engine::BuildScope scope;
        engine::GameObject& r = engine::GameObject::Create("Ribbon");
        r.transform().SetPosition({3, 0, 7});
        engine::GameObject& to = engine::GameObject::Create("RibbonEnd");
        to.transform().SetPosition({-50, 10, 99});
        auto& completed = engine::GameObject::Create("LevelCompleted").AddComponent<UI::LevelCompleted>();
        completed.LC_Ribbon = &r;
        completed._toPos = &to.transform();
        ribbon = &r;
    }));
    world.Step(1);
    world.StepSeconds(0.3);
    EXPECT_NEAR(ribbon->transform().Position().y, 5.0f, 0.5f) << "linear: halfway at half time";
    world.StepSeconds(0.4);
    EXPECT_EQ(ribbon->transform().Position(), (Vector3{3, 10, 7}));
}

// ---- ConfettiRandom ----

class Confetti : public ::testing::Test {
protected:
    void Build(int effects, float timeToNext) {
        ASSERT_TRUE(world.LoadLevel([this, effects, timeToNext] {
            manager = &GameTest::AddLevelManager();
            engine::BuildScope scope;
            auto& c = engine::GameObject::Create("Confetti").AddComponent<Levels::ConfettiRandom>();
            c._timeToNext = timeToNext;
            for (int i = 0; i < effects; ++i) {
                engine::ParticleSystem& effect = GameTest::AddBurstEffect("Confetti " + std::to_string(i));
                c._particles.emplace_back(&effect);
                particles.emplace_back(&effect);
            }
            confetti = &c;
        }));
        world.Step(1);
    }

    /// Counts the bursts (an effect going from idle to playing) over `seconds` of frames.
    int BurstsOver(double seconds) {
        int bursts = 0;
        std::vector<bool> was(particles.size(), false);
        for (std::size_t i = 0; i < particles.size(); ++i) was[i] = particles[i]->IsPlaying();
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) {
            world.Step(1);
            for (std::size_t i = 0; i < particles.size(); ++i) {
                const bool now = particles[i]->IsPlaying();
                if (now && !was[i]) ++bursts;
                was[i] = now;
            }
        }
        return bursts;
    }

    GameTest::GameWorld world;
    Ref<Levels::LevelManager> manager;
    Ref<Levels::ConfettiRandom> confetti;
    std::vector<Ref<engine::ParticleSystem>> particles;
};

TEST_F(Confetti, AWinBurstsAtOnceAndThenEveryTimeToNext) {
    Build(2, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Play);
    EXPECT_EQ(BurstsOver(1.0), 0) << "idle until the win";

    manager->SetGameStatus(Levels::GameStatusType::Win);
    int playing = 0;
    for (const auto& p : particles) playing += p->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 1) << "one burst in the win itself";
    // Bursts at 0.6, 1.2 and 1.8 s after the win.
    EXPECT_EQ(BurstsOver(2.0), 3);
}

TEST_F(Confetti, ALossStartsNothing) {
    Build(2, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Play);
    manager->SetGameStatus(Levels::GameStatusType::Lose);
    EXPECT_EQ(BurstsOver(2.0), 0);
}

TEST_F(Confetti, DisablingStopsThePendingBurstForGood) {
    Build(1, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Win);
    world.Step(1);
    confetti->SetEnabled(false);
    EXPECT_EQ(BurstsOver(2.0), 0);
    confetti->SetEnabled(true);
    EXPECT_EQ(BurstsOver(2.0), 0) << "enabling again does not resume the confetti";
}

TEST_F(Confetti, WithNoEffectsAWinDoesNothing) {
    Build(0, 0.6f);
    manager->SetGameStatus(Levels::GameStatusType::Win);
    world.StepSeconds(2.0);
    EXPECT_FALSE(world.Log().Contains("exception")) << world.Log().Text();
    EXPECT_FALSE(world.Log().Contains("ConfettiRandom")) << world.Log().Text();
}

}  // namespace
